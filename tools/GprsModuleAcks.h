#pragma once

#include "comm/GprsPackage.h"

// The requests a module takes and acknowledges with Ack_OK_QVCel, as
// tools/gprs-sim's module does: configuration mode, its clock, a function
// value, the keep-alive period and the pages of a rule set. Shared by the
// tools whose modules answer the module server.
inline bool GprsModuleAcknowledges(TGprsCommand command)
{
    switch (command) {
    case TGprsCommand::SetCfgMode:
    case TGprsCommand::ExitCfgMode:
    case TGprsCommand::SetRTC:
    case TGprsCommand::SetFunction:
    case TGprsCommand::SetKeepAlive:
    case TGprsCommand::AddAlarm:
    case TGprsCommand::AddAlarmPageBegin:
    case TGprsCommand::AddAlarmPage:
    case TGprsCommand::AddAlarmPageEnd:
        return true;
    default:
        return false;
    }
}
