/*
 * Each function reads its value from the machine-wide key on every call and keeps no copy of it
 * here.
 */
#include "platform/Secrets.h"

#include "platform/Numbers.h"
#include "platform/Registry.h"

std::string LinkPassPhrase()
{
    return ReadMachineSetting("LinkPassPhrase", "B39BFD41DC277D23530C910F503CD7A1");
}

std::string StoredDataPassPhrase()
{
    return ReadMachineSetting("StoredDataPassPhrase", "4C08A26958549F8F1EBFFB4C7BDCC007");
}

std::string GprsWakeText()
{
    return ReadMachineSetting("GprsWakeText", "#*QVCONEX*#");
}

int SupportMonitorCode()
{
    // The text default serves a missing setting, the number one whose text does not convert.
    return StrToIntDef(ReadMachineSetting("SupportMonitorCode", "582"), 582);
}

int SupportTestErrorCode()
{
    return StrToIntDef(ReadMachineSetting("SupportTestErrorCode", "463"), 463);
}
