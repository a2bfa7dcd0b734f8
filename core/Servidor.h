#pragma once

#include "core/InstrumentoList.h"
#include "core/Language.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

class QTreeWidgetItem;
class TbsSkinPanel;
class TInstrumento;

// A monitored server: a local monitoring server (TServidorLocal) or a GPRS
// module that connects in (TServidorGprs). Main thread only; a local server's
// polling thread reaches it only through its hooks (run on the main thread)
// and its shared part (PolledServer). Made without an owner, freed by whoever
// holds it: normally the main window's list of all servers.
class TServidor : public TListMember<TServidor> {
public:
    TServidor();
    // Frees the instruments, then lets go of every alarm item that points to
    // the server (the items keep their texts) and leaves every server list.
    virtual ~TServidor();
    TServidor(const TServidor&) = delete;
    TServidor& operator=(const TServidor&) = delete;

    // Copied by Assign, kept by the data file; nothing else reads it.
    bool Active = false;
    // The group's database id, 0 for none; changed only through SetGroup.
    std::int32_t GroupId() const { return m_groupId; }
    // 0 connecting, 1 connected, 2 disconnected.
    std::int32_t Status() const { return m_status; }

    std::function<void(TServidor* sender)> OnConnect;
    // Fired at the end of every Disconnect.
    std::function<void(TServidor* sender)> OnDisconnect;
    // The link was reported lost, after the Disconnect that this causes.
    std::function<void(TServidor* sender)> OnConnectionLost;
    std::function<void(TServidor* sender, std::int32_t oldGroupId, std::int32_t newGroupId)> OnGroupChange;
    std::function<void(TServidor* sender, TInstrumento* instrument)> OnAddInstrument;
    // Fired before the instrument leaves the server.
    std::function<void(TServidor* sender, TInstrumento* instrument)> OnRemoveInstrument;

    // Set by Disconnect, cleared by Connect (and a GPRS module's SetConnected);
    // while set, a lost link or the thread's end changes nothing.
    bool Closing() const { return m_closing; }

    std::int32_t Id = 0;
    std::string Name;
    // The node of the main window's server tree and the server's panel on its
    // pages; not owned.
    QTreeWidgetItem* TreeNode = nullptr;
    TbsSkinPanel* Panel = nullptr;
    // Owned; freed at every Disconnect and with the server.
    TInstrumentoList Instruments;
    // The server link's texts (LinkErrorTable) in the interface language.
    const Language& Lang() const { return m_language; }

    // Copies from a server of the same kind; raises EConvertError "Cannot
    // assign a X to a Y" for another kind or nil. The base copies nothing.
    virtual void Assign(const TServidor* source);
    virtual bool IsConnected() const { return false; }
    // Stores the id and fires OnGroupChange when it differs.
    virtual void SetGroup(std::int32_t groupId);
    // Stores the status; fires nothing.
    virtual void SetStatus(std::int32_t status);
    // Same kind and same connection settings (texts compared exactly).
    virtual bool SameAs(const TServidor* other) const = 0;
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    // The operator closed the data file or the program: Disconnect, and
    // whatever the link still has under way ends without a word.
    virtual void DisconnectQuietly() { Disconnect(); }
    // Name, a line feed, then the host or the phone number.
    virtual std::string GetHint() const = 0;
    // The class name, for the assign error.
    virtual const char* ClassName() const = 0;

    TInstrumento* FindInstrument(std::int32_t address) const;
    // -1 when already held; otherwise sets its Server, appends it, fires
    // OnAddInstrument and returns its index.
    std::int32_t AddInstrument(TInstrumento* instrument);
    // Nil when not held; otherwise fires OnRemoveInstrument, clears its Server
    // and takes it out without freeing it: the caller owns it.
    TInstrumento* RemoveInstrument(TInstrumento* instrument);
    // Image and selected image of TreeNode, caption image of Panel.
    void SetImageIndex(std::int32_t image);

    // The link's reports, run on the main thread.
    void LinkConnected();
    void LinkLost();
    // Shows the message as an error box titled with the server's name.
    void ShowLinkError(const std::exception& error);
    void LinkTerminated();

protected:
    // Raises the assign error for a source that is not of the wanted kind.
    [[noreturn]] void AssignError(const TServidor* source) const;
    void SetClosing(bool closing) { m_closing = closing; }

private:
    Language m_language;
    std::int32_t m_groupId = 0;
    std::int32_t m_status = 2;
    bool m_closing = false;
};

// Runs an event handler when one is set. The handler is copied first, so that
// it may replace or clear the event while it runs.
template <class Handler, class... Args> void FireEvent(const Handler& handler, Args&&... args)
{
    if (!handler)
        return;
    const Handler copy = handler;
    copy(std::forward<Args>(args)...);
}
