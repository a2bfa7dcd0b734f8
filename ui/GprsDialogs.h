#pragma once

#include "comm/IGprsDialogs.h"

#include <QPointer>

#include <vector>

class QWidget;
class TfrmConfigAlarmesGprs;

// The GPRS windows the module server opens by itself, made real: the
// connection time-out dialog and the hidden alarm-rule editor. The main
// window makes one with itself as owner and hands it over with
// TGprsServerManager::SetDialogs; it must outlive the module server's use of
// it. Main thread.
class TGprsDialogs : public IGprsDialogs {
public:
    explicit TGprsDialogs(QWidget* owner = nullptr) : m_owner(owner) {}
    // Frees the hidden editors still at work; their steps leave the servers.
    ~TGprsDialogs() override;
    TGprsDialogs(const TGprsDialogs&) = delete;
    TGprsDialogs& operator=(const TGprsDialogs&) = delete;

    bool HasConnectTimeoutDialog(TServidorGprs* server) override;
    void ShowConnectTimeoutDialog(TServidorGprs* server) override;
    void CloseConnectTimeoutDialog(TServidorGprs* server) override;
    // A hidden editor prepares the server's stored rules and sends them; it
    // frees itself when the send ends. When the send does not start (a rule
    // the editor refuses, a set too large, rules that did not load whole)
    // the module leaves configuration mode, as after a search without a send.
    bool SendRulesFromEditor(TServidorGprs* server) override;

    // The hidden editors at work.
    std::vector<TfrmConfigAlarmesGprs*> HiddenEditors() const;

private:
    QWidget* m_owner;
    std::vector<QPointer<TfrmConfigAlarmesGprs>> m_editors;
};
