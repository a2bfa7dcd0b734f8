#include "comm/GprsLink.h"

TGprsAnswerKind AnswerKind(std::uint16_t request, std::uint16_t answer)
{
    using Command = TGprsCommand;
    // Any request may be refused.
    if (answer == GprsCode(Command::Ack_ERROR_QVCel) || answer == GprsCode(Command::TooManyAlarms))
        return TGprsAnswerKind::End;
    const auto ends = [answer](Command command) {
        return answer == GprsCode(command) ? TGprsAnswerKind::End : TGprsAnswerKind::None;
    };
    switch (static_cast<Command>(request)) {
    case Command::InstrumentList:
        return ends(Command::InstrumentList);
    case Command::InstrSearch:
        return ends(Command::InstrSearch);
    case Command::GetSetup:
        return ends(Command::GetSetup);
    case Command::GetAlarmCfg:
        // The set in pieces, each answered "OK", the last its end.
        if (answer == GprsCode(Command::GetAlarmCfg))
            return TGprsAnswerKind::Piece;
        return ends(Command::GetAlarmCfgEnd);
    case Command::GetAlarmInfo:
        // The records, each answered "OK", then the acknowledgement.
        if (answer == GprsCode(Command::AlarmInfoAppend) || answer == GprsCode(Command::AlarmInfoEnd))
            return TGprsAnswerKind::Piece;
        return ends(Command::Ack_OK_QVCel);
    case Command::SetCfgMode:
    case Command::ExitCfgMode:
    case Command::SetRTC:
    case Command::SetFunction:
    case Command::SetKeepAlive:
    case Command::AuthOK:
    case Command::AddAlarm:
    case Command::AddAlarmPageBegin:
    case Command::AddAlarmPage:
    case Command::AddAlarmPageEnd:
        return ends(Command::Ack_OK_QVCel);
    default:
        return TGprsAnswerKind::None;
    }
}

TGprsLink::TAnswer TGprsLink::Answer(std::uint16_t command, std::chrono::steady_clock::time_point now)
{
    for (std::optional<TGprsRequest>* slot : {&OnWire, &Expired}) {
        if (!*slot)
            continue;
        const TGprsAnswerKind kind = AnswerKind((*slot)->Command, command);
        if (kind == TGprsAnswerKind::None)
            continue;
        TAnswer answer {kind, **slot};
        if (kind == TGprsAnswerKind::End) {
            slot->reset();
        } else {
            // A piece brings an answer whose wait had passed back on the wire.
            (*slot)->Since = now;
            OnWire = *slot;
            if (slot == &Expired)
                Expired.reset();
        }
        return answer;
    }
    return {};
}

void TGprsLink::Sent(const TGprsRequest& request)
{
    OnWire = request;
    // What comes now may answer this one: the late answer of the one whose
    // wait passed cannot be told from it any more.
    Expired.reset();
}

std::optional<TGprsRequest> TGprsLink::Expire(std::chrono::steady_clock::time_point now,
                                              std::chrono::milliseconds wait)
{
    if (!OnWire || now - OnWire->Since < wait)
        return std::nullopt;
    Expired = OnWire;
    OnWire.reset();
    return Expired;
}
