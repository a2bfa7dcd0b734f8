#pragma once

#include "platform/DateTime.h"

#include <functional>
#include <memory>
#include <string>

class TAlarmeItemVwr;
class TAlarmeListVwr;
class TbsSkinPanel;
class TInstrumentoList;
class TqvSqliteStorage;
class TServidor;

// The wait dialog of long GPRS operations (TProgresso). Main thread.
class IGprsProgress {
public:
    virtual ~IGprsProgress() = default;
    // Caption from the dialog's "FRM_CAPTION" + captionNumber, message from
    // "Label" + messageNumber, Cancel shown or hidden.
    virtual void Prepare(int messageNumber, int captionNumber, bool cancelShown) = 0;
    // The animated endless bar instead of the step bar.
    virtual void SetEndless(bool on) = 0;
    // Shows and enables, or hides and disables, Cancel; lays the dialog out again.
    virtual void SetCancelVisible(bool visible) = 0;
    // The message from "Label" + n; -1 leaves it unchanged.
    virtual void SetMessageKey(int n) = 0;
    virtual void SetMessage(const std::string& text) = 0;
    // Shows the dialog modeless.
    virtual void Show() = 0;
    // Closes it from code, without OnCancel.
    virtual void Finish() = 0;
    // Fired at most once, when the user presses Cancel or closes the dialog
    // by hand; never after Finish.
    std::function<void()> OnCancel;
};

// What the GPRS module server uses of the main window (TForm1): its alarm
// list, server panels, status panel, preferences and settings store, and two
// of its dialogs. Main thread; the main window outlives the module server.
class IGprsMainWindow {
public:
    virtual ~IGprsMainWindow() = default;

    // The alarm list. The caller keeps and frees its items and lists.
    // Refreshes the active alarm with the item's identity or adds a copy of it.
    virtual void AddAlarm(TServidor* server, const TAlarmeItemVwr& item) = 0;
    // Ends the active alarm with the item's identity (copying its LastTime
    // when asked); false when there is none.
    virtual bool DeactivateAlarm(TServidor* server, const TAlarmeItemVwr& item, bool copyTime) = 0;
    // Ends the server's active alarms that are not in the list (their last
    // time set to the time when above 0) and adds or refreshes the listed ones.
    virtual void MergeServerAlarms(TServidor* server, TAlarmeListVwr& alarms, TDateTime time) = 0;
    // The tree images of the server, its instruments and its group, and the
    // count of active alarms.
    virtual void UpdateAlarmIcons(TServidor* server) = 0;
    // Starts or stops the looping alarm sound by the active alarms; run after
    // every change of them.
    virtual void UpdateAlarmSound() = 0;

    // The server's panel, made hidden on first use.
    virtual TbsSkinPanel* GetServerPanel(TServidor* server) = 0;
    // The text of the status panel.
    virtual void SetStatusText(const std::string& text) = 0;
    // The default SMS plug-in of the preferences (PluginPadrao).
    virtual std::string DefaultSmsPluginId() = 0;
    // The viewer's own settings store, where the plug-ins' settings live.
    virtual TqvSqliteStorage* SettingsStore() = 0;

    // A new wait dialog owned by the caller.
    virtual std::unique_ptr<IGprsProgress> CreateProgress() = 0;
    // The lost-instruments dialog, modal, over the instruments, each checked;
    // true with the ones left checked in removed when the user confirms. The
    // dialog frees no instrument.
    virtual bool ConfirmLostInstruments(const TInstrumentoList& instruments, TInstrumentoList& removed) = 0;
};
