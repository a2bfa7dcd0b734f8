#pragma once

class TServidorGprs;

// The GPRS windows the module server opens by itself: the connection
// time-out dialog (TfrmMsgTimeoutConexGprs) and the alarm-rule editor
// (TfrmConfigAlarmesGprs) used without being shown. Main thread.
class IGprsDialogs {
public:
    virtual ~IGprsDialogs() = default;
    // Whether a time-out dialog for the server is open.
    virtual bool HasConnectTimeoutDialog(TServidorGprs* server) = 0;
    // Creates and shows (not modal) a time-out dialog for the server.
    virtual void ShowConnectTimeoutDialog(TServidorGprs* server) = 0;
    // Closes the first time-out dialog open for the server, if any.
    virtual void CloseConnectTimeoutDialog(TServidorGprs* server) = 0;
    // Re-sends the server's stored rules through a hidden editor, which runs
    // the transfer steps itself and stays alive until they end; false when
    // there is no editor to do it, and the module server sends them itself.
    virtual bool SendRulesFromEditor(TServidorGprs* server) = 0;
};
