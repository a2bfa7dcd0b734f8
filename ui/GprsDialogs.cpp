#include "ui/GprsDialogs.h"

#include "comm/GprsServerManager.h"
#include "platform/DialogOwner.h"
#include "ui/ConfigAlarmesGprs.h"
#include "ui/MsgTimeoutConexGprs.h"

#include <QApplication>

#include <algorithm>

namespace {

// The open time-out dialog of the server among the application's windows.
TfrmMsgTimeoutConexGprs* TimeoutDialogOf(TServidorGprs* server)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<TfrmMsgTimeoutConexGprs*>(window);
        if (dialog && dialog->isVisible() && dialog->Servidor() == server)
            return dialog;
    }
    return nullptr;
}

} // namespace

TGprsDialogs::~TGprsDialogs()
{
    for (const QPointer<TfrmConfigAlarmesGprs>& editor : m_editors)
        delete editor.data();
}

bool TGprsDialogs::HasConnectTimeoutDialog(TServidorGprs* server)
{
    return TimeoutDialogOf(server) != nullptr;
}

void TGprsDialogs::ShowConnectTimeoutDialog(TServidorGprs* server)
{
    auto* dialog = new TfrmMsgTimeoutConexGprs(m_owner);
    dialog->SetServidor(server);
    // Above the window the operator is using: over a modal dialog it takes
    // clicks and keys only so.
    StandAboveDialogOwner(dialog);
    dialog->show();
}

void TGprsDialogs::CloseConnectTimeoutDialog(TServidorGprs* server)
{
    if (TfrmMsgTimeoutConexGprs* dialog = TimeoutDialogOf(server))
        dialog->close();
}

bool TGprsDialogs::SendRulesFromEditor(TServidorGprs* server)
{
    std::erase_if(m_editors, [](const auto& editor) { return editor.isNull(); });
    auto* editor = new TfrmConfigAlarmesGprs(m_owner);
    m_editors.emplace_back(editor);
    editor->SetServidor(server);
    // Freed once the event loop is back: this runs inside the transfer.
    editor->OnOperationEnded = [editor](auto) { editor->deleteLater(); };
    editor->FormShow(nullptr);
    // A set that did not load whole would replace the stored one with less.
    // One that does not start leaves the search's configuration mode to
    // nobody: the module server brings the module out.
    const bool started = !editor->LoadFailed() && editor->SendRules();
    if (!started)
        editor->deleteLater();
    return true;
}

std::vector<TfrmConfigAlarmesGprs*> TGprsDialogs::HiddenEditors() const
{
    std::vector<TfrmConfigAlarmesGprs*> editors;
    for (const auto& editor : m_editors)
        if (editor)
            editors.push_back(editor.data());
    return editors;
}
