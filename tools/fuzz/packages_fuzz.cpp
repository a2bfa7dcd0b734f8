// Any bytes as a reply's package text: parsing gives a package, the row
// getters give a value or a conversion error, and the package writes itself
// again; nothing crashes and nothing grows past the input.
#include "comm/Packages.h"
#include "platform/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Packages package;
    package.Parse(text);
    std::size_t held = package.GetName().size() + package.GetError().size();
    for (const PackageField& field : package.HeadFields())
        held += field.Name.size() + field.Value.size();
    for (const PackageTable& table : package.Tables()) {
        package.SelectTable(table.Name);
        for (const PackageRow* row = package.CurrentRow(); row; package.NextRow(), row = package.CurrentRow()) {
            for (const PackageField& field : row->Fields) {
                held += field.Name.size() + field.Value.size();
                if (package.GetRowField(row, field.Name).size() > size)
                    std::abort();
                try {
                    (void)package.GetRowFieldInt(row, field.Name);
                } catch (const EConvertError&) {
                }
                try {
                    (void)package.GetRowFieldFloat(row, field.Name);
                } catch (const EConvertError&) {
                }
            }
        }
    }
    if (held > size)
        std::abort();
    package.Serialize();
    Packages again;
    again.Parse(package.GetText());
    (void)package.CarryProblem();
    return 0;
}
