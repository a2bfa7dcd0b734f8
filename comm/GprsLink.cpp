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

bool GprsRequestCommits(std::uint16_t command)
{
    using Command = TGprsCommand;
    return command == GprsCode(Command::AddAlarm) || command == GprsCode(Command::AddAlarmPageEnd) ||
           command == GprsCode(Command::SetFunction) || command == GprsCode(Command::SetRTC);
}

TGprsLink::TAnswer TGprsLink::Answer(std::uint16_t command, std::chrono::steady_clock::time_point now)
{
    const bool refusal =
        command == GprsCode(TGprsCommand::Ack_ERROR_QVCel) || command == GprsCode(TGprsCommand::TooManyAlarms);
    const bool list = command == GprsCode(TGprsCommand::InstrumentList);
    if (!OnWire) {
        // Nothing else to refuse: the owed answer came.
        if (refusal)
            ListMayBeOwed = false;
        return {};
    }
    const TGprsAnswerKind kind = AnswerKind(OnWire->Command, command);
    if (kind == TGprsAnswerKind::None)
        return {};
    if (ListMayBeOwed && refusal)
        return {TGprsAnswerKind::Unknown, *OnWire};
    // A piece may be the module's own (its alarm report); any other answer
    // comes after all the module owed before it.
    if (kind == TGprsAnswerKind::End && !list)
        ListMayBeOwed = false;
    if (kind == TGprsAnswerKind::End && list && OnWire->Command == GprsCode(TGprsCommand::InstrumentList))
        ListMayBeOwed = true;
    TAnswer answer {kind, *OnWire};
    if (kind == TGprsAnswerKind::End) {
        OnWire.reset();
    } else {
        // A piece: the rest of the answer is on its way.
        OnWire->Since = now;
        OnWire->Late = false;
    }
    return answer;
}

void TGprsLink::Sent(const TGprsRequest& request)
{
    OnWire = request;
}

std::optional<TGprsRequest> TGprsLink::Expire(std::chrono::steady_clock::time_point now,
                                              std::chrono::milliseconds wait)
{
    if (!OnWire || OnWire->Late || now - OnWire->Since < wait)
        return std::nullopt;
    OnWire->Late = true;
    return OnWire;
}
