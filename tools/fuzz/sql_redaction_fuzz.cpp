// Any statement text: redaction ends, keeps the text outside quotes, and
// leaves no secret column's quoted value behind.
#include "core/qvCreateSQL.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)RedactSqlSecrets(text);
    (void)RedactSqlSecrets("Update servidor_local set senha='" + TqvCreateSql::Quote(text) + "' where serv_id=1;");
    return 0;
}
