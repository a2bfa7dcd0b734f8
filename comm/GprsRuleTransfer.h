#pragma once

#include "core/EstruturaAlarmesGprs.h"
#include "core/ServidorList.h"

#include <functional>
#include <string>

class TGprsServerManager;
class TManipulaDadosDB;
class TServidorGprs;

// The module steps of the alarm-rule editor without its window: sending a
// server's rule set to its module (configuration mode, the pages, storing the
// set in the data file, leaving configuration mode) and reading the module's
// set back. The editor window drives one and shows its outcome; re-sending a
// server's stored rules uses one alone.
//
// Main thread. The steps run through the server's NextStep and StepError,
// which call back into this object: it must live until OnFinished has run,
// or be destroyed before (which clears the server's steps). The rules belong
// to the caller, who frees them; a send puts them in the order sent (each
// instrument's placeholder first), a read replaces them, placeholders taken
// out either way.
class TGprsRuleTransfer {
public:
    enum class Outcome {
        Sent,        // the module took the set and the data file stored it
        Read,        // the module's set is in the rule list
        Refused,     // the set cannot go to a module (too large, unwritable): nothing sent
        Busy,        // the server runs another operation: nothing sent
        SendFailed,  // the module could not take the set, or its link dropped
        ReadFailed,  // the module could not give its set, or its link dropped
        StoreFailed, // the module took the set but the data file did not store it
    };

    // The data file may be nil (nothing is stored then).
    TGprsRuleTransfer(TGprsServerManager& manager, TServidorGprs& server, TManipulaDadosDB* dataFile);
    ~TGprsRuleTransfer();
    TGprsRuleTransfer(const TGprsRuleTransfer&) = delete;
    TGprsRuleTransfer& operator=(const TGprsRuleTransfer&) = delete;

    // The end of a transfer, with the reason of a failure; run once.
    std::function<void(Outcome outcome, const std::string& reason)> OnFinished;

    // Prepares and writes the set; false (OnFinished Refused or Busy run
    // already) when it does not start.
    bool Send(TqvAlarmGprsList& rules);
    bool Read(TqvAlarmGprsList& rules);

private:
    TServidorGprs* Server() const;
    void SetSteps(void (TGprsRuleTransfer::*next)(TServidorGprs*));
    void ClearSteps();
    void ConfigModeEntered(TServidorGprs* server);
    void AlarmConfigSent(TServidorGprs* server);
    void AlarmConfigRead(TServidorGprs* server);
    void OperationFinished(TServidorGprs* server);
    void OperationFailed(TServidorGprs* server);
    void Finish(Outcome outcome, const std::string& reason);

    TGprsServerManager& m_manager;
    // Holds the one server; a server freed leaves it by itself.
    TServidorList m_server {false};
    TManipulaDadosDB* m_dataFile;
    TqvAlarmGprsList* m_rules = nullptr;
    bool m_reading = false;
    bool m_storeFailed = false;
    std::string m_reason;
};
