// Any bytes as the alarm records a module sends after GetAlarmInfo, cut into
// AlarmInfoAppend pieces and an AlarmInfoEnd: every piece gets its reply,
// the records are decoded against the server's rules in sequence order, and
// each record before the end mark is merged as the alarms of exactly the
// rules its flags name (and the clock alarm when its time is impossible or
// far off); nothing is read past the records, and the buffer is left empty.
//
// The first byte is the size of the pieces (0: one empty piece first, then
// the rest as the end); the rest are the records.
#include "comm/GprsPayloads.h"
#include "core/AlarmeListVwr.h"
#include "tools/GprsQuietMainWindow.h"
#include "tools/fuzz/GprsDispatchHarness.h"

#include <QDate>

#include <cmath>
#include <vector>

namespace {

using gprs_fuzz::Check;
using gprs_fuzz::DispatchHarness;

struct MergedItem {
    std::int32_t Address;
    std::string Message;
    bool HasInstrument;
};

// Keeps what each merge was given.
class RecordingWindow : public TGprsQuietMainWindow {
public:
    void MergeServerAlarms(TServidor* server, TAlarmeListVwr& alarms, TDateTime time) override
    {
        std::vector<MergedItem> items;
        for (std::int32_t i = 0; i < alarms.Count(); ++i) {
            const TAlarmeItemVwr* item = alarms.Get(i);
            Check(item->Server == server);
            items.push_back({item->Address, item->Message, item->Instrument != nullptr});
        }
        merges.push_back(items);
        times.push_back(time);
    }

    std::vector<std::vector<MergedItem>> merges;
    std::vector<TDateTime> times;
};

// The server's rules by index as the module numbers them (sequence order).
struct Rule {
    std::int32_t Address;
    std::string Message; // as the alarm shows it
};

struct Setup {
    RecordingWindow window;
    std::vector<Rule> rules;
    std::string clockText;
};

Setup& Prepared()
{
    static Setup* setup = [] {
        auto* made = new Setup;
        DispatchHarness& harness = DispatchHarness::Instance();
        harness.manager->SetMainWindow(&made->window);
        TInstrumento* a = harness.AddInstrument(1, 16);
        TInstrumento* b = harness.AddInstrument(2, 30);
        TInstrumento* c = harness.AddInstrument(3, 73);
        // Stored out of sequence order and instrument by instrument; the
        // module numbers them by sequence. Sequence 4 stands for instrument b
        // itself (operation 0).
        harness.AddRule(a, 5, 1, "a high");
        harness.AddRule(a, 1, 2, "a low");
        harness.AddRule(b, 4, 0, "");
        harness.AddRule(b, 2, 3, "b door");
        harness.AddRule(c, 3, 1, "c high");
        harness.AddRule(c, 6, 4, "c off");
        const std::string failure = harness.manager->Lang().Text("FALHA_INSTRUMENTO");
        made->rules = {{1, "a low"}, {2, "b door"}, {3, "c high"}, {2, failure}, {1, "a high"}, {3, "c off"}};
        made->clockText = harness.manager->Lang().Text("RTC_INV\xC1LIDO");
        return made;
    }();
    return *setup;
}

// The pure decoding of one record agrees with its bytes.
void CheckRecord(const std::uint8_t* bytes, TDateTime now)
{
    const TGprsAlarmRecord record = DecodeGprsAlarmRecord(bytes, now);
    Check(record.End == (bytes[0] == 0xFF));
    if (record.End)
        return;
    Check(std::isfinite(record.Time) && record.Time >= 0);
    for (int i = 0; i < GprsAlarmFlagCount; ++i)
        Check(record.FlagSet(i) == (((bytes[25 + i / 8] >> (i % 8)) & 1) != 0));
    Check(!record.FlagSet(-1) && !record.FlagSet(GprsAlarmFlagCount));
    const bool possible = QDate::isValid(2000 + bytes[2], bytes[1], bytes[0]) && bytes[3] <= 23 && bytes[4] <= 59;
    if (!possible)
        Check(record.ClockInvalid);
    if (!record.ClockInvalid)
        Check(std::fabs(record.Time - now) < 365.25);
}

// The alarms a record names, as they are merged (last rule first).
std::vector<MergedItem> Expected(const Setup& setup, const std::uint8_t* record)
{
    std::vector<MergedItem> items;
    for (int i = 0; i < GprsAlarmFlagCount; ++i) {
        if (!((record[25 + i / 8] >> (i % 8)) & 1))
            continue;
        if (i >= static_cast<int>(setup.rules.size()))
            break;
        const Rule& rule = setup.rules[static_cast<std::size_t>(i)];
        items.insert(items.begin(), {rule.Address, rule.Message, true});
    }
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Setup& setup = Prepared();
    DispatchHarness& harness = DispatchHarness::Instance();
    setup.window.merges.clear();
    setup.window.times.clear();
    harness.server->RecordBuffer.Clear();

    const std::size_t piece = data[0];
    const std::uint8_t* records = data + 1;
    const std::size_t length = size - 1;
    std::size_t at = 0;
    if (piece == 0) {
        TGprsPackage reply;
        harness.Dispatch(TGprsCommand::AlarmInfoAppend, nullptr, 0, reply);
        Check(DispatchHarness::Replied(reply, TGprsCommand::Ack_ERROR, "ERROR"));
        Check(harness.server->RecordBuffer.Empty());
    } else {
        while (length - at > piece) {
            TGprsPackage reply;
            harness.Dispatch(TGprsCommand::AlarmInfoAppend, records + at, piece, reply);
            Check(DispatchHarness::Replied(reply, TGprsCommand::Ack_OK, "OK"));
            at += piece;
            Check(harness.server->RecordBuffer.Length() == at);
        }
    }
    TGprsPackage reply;
    harness.Dispatch(TGprsCommand::AlarmInfoEnd, records + at, length - at, reply);
    const bool decodable = length >= GprsAlarmRecordSize;
    Check(DispatchHarness::Replied(reply, decodable ? TGprsCommand::Ack_OK : TGprsCommand::Ack_ERROR,
                                   decodable ? "OK" : "Error"));
    Check(harness.server->RecordBuffer.Empty());
    // Nothing goes out to the module but the replies, and its link stays.
    Check(harness.connection->queued.empty() && !harness.connection->Terminated());

    std::size_t merge = 0;
    for (std::size_t r = 0; decodable && r + GprsAlarmRecordSize <= length; r += GprsAlarmRecordSize) {
        const std::uint8_t* record = records + r;
        CheckRecord(record, Now());
        if (record[0] == 0xFF)
            break;
        Check(merge < setup.window.merges.size());
        const std::vector<MergedItem>& got = setup.window.merges[merge];
        const TDateTime time = setup.window.times[merge];
        ++merge;
        // The clock alarm comes first, exactly when the merge has no time (a
        // possible date is never day 0).
        const bool clockAlarm = !got.empty() && !got.front().HasInstrument;
        Check(clockAlarm == (time == 0));
        std::vector<MergedItem> rest(got.begin() + (clockAlarm ? 1 : 0), got.end());
        if (clockAlarm)
            Check(got.front().Address == 0 && got.front().Message == setup.clockText);
        const std::vector<MergedItem> expected = Expected(setup, record);
        Check(rest.size() == expected.size());
        for (std::size_t i = 0; i < rest.size(); ++i)
            Check(rest[i].HasInstrument && rest[i].Address == expected[i].Address &&
                  rest[i].Message == expected[i].Message);
    }
    Check(merge == setup.window.merges.size());
    return 0;
}
