#pragma once

#include "core/AlarmeList.h"

#include <string>

// The date-time format of an alarm's two time columns (a Qt date-time format):
// the short date format with its first "yyyy" (any letter case) cut to "yy",
// a blank, then the long time format.
std::string MakeAlarmDisplayFormat(const std::string& shortDateFormat, const std::string& longTimeFormat);
// The format made from the system locale's short date and long time formats;
// the locale's time-zone field is left out, as the desktop's long time format
// shows none.
std::string SystemAlarmDisplayFormat();
// The time in an alarm display format.
std::string FormatAlarmTime(const std::string& displayFormat, TDateTime value);

// An alarm with its first occurrence and its active and acknowledged flags.
class TAlarmeItemEx : public TAlarmeItem {
public:
    // Active, not acknowledged, times 0, texts empty, the system's display format.
    TAlarmeItemEx();

    bool Acknowledged() const { return m_acknowledged; }
    virtual void SetAcknowledged(bool acknowledged);
    // Fixed at creation.
    std::string DisplayFormat;
    TDateTime FirstTime = 0;
    // The alarm is still reported.
    bool IsActive = true;

    // From an item of this kind or a derived one: Address, Description,
    // Message, Extra, LastTime, FirstTime and IsActive (not Acknowledged or
    // DisplayFormat).
    void Assign(const TAlarmeItem* source) override;
    const char* ClassName() const override { return "TAlarmeItemEx"; }

protected:
    bool m_acknowledged = false;
};

// An alarm list that counts its active items; its entries are TAlarmeItemEx.
class TAlarmeListEx : public TAlarmeList {
public:
    TAlarmeItemEx* Get(std::int32_t index) const { return static_cast<TAlarmeItemEx*>(TAlarmeList::Get(index)); }
    std::int32_t AddUnique(TAlarmeItemEx* item) { return TAlarmeList::AddUnique(item); }
    void InsertAt(std::int32_t index, TAlarmeItemEx* item) { TAlarmeList::InsertAt(index, item); }
    // The number of items whose IsActive is set.
    virtual std::int32_t CountActive() const;
};
