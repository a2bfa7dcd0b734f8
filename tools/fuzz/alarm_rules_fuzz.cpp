// Any bytes as a module's alarm-rule set: reading stops cleanly inside them
// and never past their end, and a set read whole writes itself again and
// reads back as the same rules (four-byte values with their halves swapped:
// the viewer writes them high half first and reads a module's low half first).
#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// Instruments at the odd addresses, so that the records of even ones are read
// and dropped; model and frame length are the address.
TServidorGprs& Server()
{
    static TServidorGprs* server = [] {
        auto* made = new TServidorGprs;
        for (std::int32_t address = 1; address < 248; address += 2) {
            auto* instrument = new TInstrumento;
            instrument->Address = address;
            instrument->Model = address;
            made->AddInstrument(instrument);
        }
        return made;
    }();
    return *server;
}

std::optional<std::int32_t> FrameLength(const TInstrumento& instrument)
{
    return instrument.Address;
}

std::int32_t SwapHalves(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(bits << 16 | bits >> 16);
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TServidorGprs& server = Server();
    const std::span<const std::uint8_t> bytes(data, size);
    TGprsAlarmParse parse = ParseAlarms(bytes, server);
    Check(parse.Offset <= size);
    Check(parse.Complete == parse.Error.empty());
    if (parse.Complete)
        Check(parse.Offset == size || bytes[parse.Offset] == 0 || bytes[parse.Offset] >= 248);
    for (const auto& rule : parse.Rules) {
        Check(rule->Instrumento && rule->Instrumento->Address % 2 == 1 && rule->Ativo);
        Check(GprsValueWidth(rule->Condicao->TipoDado) != 0);
        Check(GprsOperationHasSecondValue(rule->Condicao->Operacao) || rule->Condicao->ValComp2 == 0);
    }
    if (!parse.Complete)
        return 0;

    TqvAlarmGprsList rules;
    for (const auto& rule : parse.Rules)
        rules.Add(rule.get());
    std::vector<std::uint8_t> written;
    std::string error;
    // Operations above 12 are read as they come but are not codes to send.
    bool sendable = true;
    for (const auto& rule : parse.Rules)
        sendable = sendable && rule->Condicao->Operacao <= GprsOpOutsideExclusive;
    if (!SerializeAlarms(rules, FrameLength, written, error, SIZE_MAX)) {
        Check(written.empty() && !error.empty());
        Check(!sendable || error.starts_with("Too many alarm rules"));
        return 0;
    }
    Check(sendable);
    // Headers of dropped or empty blocks and runs of one address merge, so
    // the set never grows.
    Check(written.size() <= parse.Offset);
    std::vector<std::uint8_t> bounded;
    Check(SerializeAlarms(rules, FrameLength, bounded, error) == (written.size() <= GprsAlarmBufferCapacity));

    const TGprsAlarmParse again = ParseAlarms(written, server);
    Check(again.Complete && again.Offset == written.size());
    Check(again.Rules.size() == parse.Rules.size());
    for (std::size_t i = 0; i < parse.Rules.size(); ++i) {
        const TqvAlarmCondicaoGprs& before = *parse.Rules[i]->Condicao;
        const TqvAlarmCondicaoGprs& after = *again.Rules[i]->Condicao;
        const bool wide = GprsValueWidth(before.TipoDado) == 4;
        Check(again.Rules[i]->Instrumento == parse.Rules[i]->Instrumento);
        Check(after.TipoDado == before.TipoDado && after.PosPacote == before.PosPacote
              && after.Operacao == before.Operacao);
        Check(after.ValComp1 == (wide ? SwapHalves(before.ValComp1) : before.ValComp1));
        Check(after.ValComp2 == (wide ? SwapHalves(before.ValComp2) : before.ValComp2));
    }
    return 0;
}
