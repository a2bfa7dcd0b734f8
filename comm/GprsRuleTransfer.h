#pragma once

#include "comm/GprsOperation.h"
#include "core/EstruturaAlarmesGprs.h"
#include "core/ServidorList.h"

#include <functional>
#include <memory>
#include <string>

class TGprsServerManager;
class TServidorGprs;

// The module steps of the alarm-rule editor without its window: sending a
// server's rule set to its module (configuration mode, the pages, storing the
// set in the manager's data file, leaving configuration mode) and reading the
// module's set back. The editor window drives one and shows its outcome; the
// module server re-sending a server's stored rules uses one alone.
//
// Main thread. The transfer is one operation of the module server, begun
// with configuration mode and ended by its last step; its steps call back
// into this object, which must live until OnFinished has run, or be
// destroyed before (which ends its operation, the pages still to go with
// it: the module leaves configuration mode with its old set, so a caller
// that goes while a transfer runs and wants it to go on hands it to
// TGprsServerManager::KeepRuleTransfer instead). The rules belong to the
// caller, who frees them and keeps them alive meanwhile; a send puts them in
// the order sent, a read replaces them, and every end leaves them without
// placeholders.
//
// Whatever else ends its operation (the wait cancelled, a refused or
// unanswered step, the module's link dropped or ended, the server freed)
// ends the transfer through Abandon, so that every transfer started ends
// once, whichever way; the data file closed or the module server ended ends
// it through Release, which tells nothing.
class TGprsRuleTransfer {
public:
    enum class Outcome {
        Sent,        // the module took the set and the data file stored it
        Read,        // the module's set is in the rule list
        Refused,     // the set cannot go to a module (too large, unwritable): nothing sent
        Busy,        // the server runs another operation: nothing sent
        SendFailed,  // the module could not take the set, its link dropped, or its server went
        ReadFailed,  // the module could not give its set, its link dropped, or its server went
        StoreFailed, // the module took the set but the data file did not store it
        Cancelled,   // the user cancelled the wait: nothing more goes out
        // The set's last page went out and the module's answer will not be
        // had (its link ended, or the user stopped waiting for it): the
        // module may hold the new set or the old one; the data file keeps
        // the old one.
        Unconfirmed,
    };

    TGprsRuleTransfer(TGprsServerManager& manager, TServidorGprs& server);
    ~TGprsRuleTransfer();
    TGprsRuleTransfer(const TGprsRuleTransfer&) = delete;
    TGprsRuleTransfer& operator=(const TGprsRuleTransfer&) = delete;

    // The end of a transfer, with the reason of a failure; run once per
    // transfer started, as its last act (the handler may free this object).
    // An end through Abandon runs it from the event loop, after the act that
    // took the steps, and not at all once this object has been freed.
    std::function<void(Outcome outcome, const std::string& reason)> OnFinished;

    // Prepares and writes the set, then starts the steps; false when the
    // transfer does not start: OnFinished has then run with Refused or Busy,
    // except while this object's previous transfer is still under way (no
    // call then) or its server has been freed.
    bool Send(TqvAlarmGprsList& rules);
    bool Read(TqvAlarmGprsList& rules);
    // Under way: started, and its operation not ended.
    bool Running() const;
    // Nil once the server has been freed.
    TServidorGprs* Server() const;
    TGprsServerManager& Manager() const { return m_manager; }
    // While running: the rules under way, the same objects, move to the end
    // of the keeper's list, which the steps use from then on; the caller's
    // list is left empty. For a keeper that outlives the caller.
    void MoveRulesTo(TqvAlarmGprsList& keeper);
private:
    // Its operation ended by something other than its own steps: ends a
    // transfer under way as Cancelled (cancelled) or as failed, with the
    // pages still to go and the pieces received with it. OnFinished runs
    // from the event loop, unless the module server is ending by then.
    // Nothing happens once it has ended.
    void Abandon(bool cancelled);
    // The data file closes or the module server ends: as Abandon, but
    // nothing is told.
    void Release();
    bool Start(TqvAlarmGprsList& rules, bool reading);
    // The caller's part of the next step: its Next runs this object's step,
    // unless this object has gone.
    TGprsCallerSteps Steps(void (TGprsRuleTransfer::*next)(TServidorGprs*));
    // How its operation ended, when not by its own last step; before its
    // outcome was decided.
    void OperationEnded(TGprsOperationEnd why);
    void OperationLost(TGprsOperationEnd why);
    // Abandon and Release: false when it was not under way.
    bool Stop();
    void ConfigModeEntered(TServidorGprs* server);
    void AlarmConfigSent(TServidorGprs* server);
    void AlarmConfigRead(TServidorGprs* server);
    void OperationFinished(TServidorGprs* server);
    // The outcome once decided.
    Outcome DecidedOutcome() const;
    void OperationFailed(TServidorGprs* server);
    void Finish(Outcome outcome, const std::string& reason);
    // Finish from the event loop.
    void Post(Outcome outcome, const std::string& reason);

    TGprsServerManager& m_manager;
    // Holds the one server; a server freed leaves it by itself.
    TServidorList m_server {false};
    TqvAlarmGprsList* m_rules = nullptr;
    TGprsOperationId m_operation;
    // From a start until its end.
    bool m_running = false;
    bool m_reading = false;
    bool m_storeFailed = false;
    // The module took the set and the data file was given it (a send), or
    // the module's set is read (a read): what is left is the leave of
    // configuration mode, whose failure changes nothing of the outcome.
    bool m_decided = false;
    std::string m_reason;
    // Lives as long as this object: its steps, its operation's end and an
    // OnFinished posted by Abandon run only while it does.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A rule transfer and the rules it carries, kept by the module server for a
// starter that keeps neither: the module server's own re-send of a server's
// stored rules, and an editor closed while its transfer ran. Frees the rules.
struct TGprsKeptRuleTransfer {
    TGprsKeptRuleTransfer() = default;
    ~TGprsKeptRuleTransfer();
    TGprsKeptRuleTransfer(const TGprsKeptRuleTransfer&) = delete;
    TGprsKeptRuleTransfer& operator=(const TGprsKeptRuleTransfer&) = delete;

    TqvAlarmGprsList Rules;
    std::unique_ptr<TGprsRuleTransfer> Transfer;
};
