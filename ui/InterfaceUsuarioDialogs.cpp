// The main window's dialogs for servers, groups and the preferences: each
// made for one use through its global, freed and its global cleared.
#include "ui/InterfaceUsuario.h"

#include "core/GrupoServidor.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "ui/CadGrupo.h"
#include "ui/CadServidor.h"
#include "ui/CfgViewer.h"
#include "ui/DadosConfigViewer.h"
#include "ui/SelecServCad.h"

// Fills ServerDialogs and PreferencesDialog with functions that run a modal dialog and return its
// outcome, so the calling code needs no dialog class. A server or group is handed to its dialog by
// pointer, while group members and preferences are copied out before the dialog is deleted. The
// functions capture this window and must not be called after it is gone.
void TForm1::InstallDialogs()
{
    ServerDialogs.ChooseKind = [this] {
        if (!frmSelecServCad)
            frmSelecServCad = new TfrmSelecServCad(this);
        const int result = frmSelecServCad->ShowModal();
        delete frmSelecServCad;
        frmSelecServCad = nullptr;
        return result;
    };
    ServerDialogs.EditServer = [this](TServidor& server, bool editMode) {
        frmCadServidor = new TfrmCadServidor(this);
        frmCadServidor->EditMode = editMode;
        if (auto* gprs = dynamic_cast<TServidorGprs*>(&server)) {
            frmCadServidor->ServidorGprs = gprs;
            frmCadServidor->SetPage(1);
        } else {
            frmCadServidor->Servidor = dynamic_cast<TServidorLocal*>(&server);
            frmCadServidor->SetPage(0);
        }
        const bool ok = frmCadServidor->ShowModal() == mrOk;
        // The dialog only borrows the server, so both pointers are dropped before it is deleted.
        frmCadServidor->Servidor = nullptr;
        frmCadServidor->ServidorGprs = nullptr;
        delete frmCadServidor;
        frmCadServidor = nullptr;
        return ok;
    };
    ServerDialogs.EditGroup = [this](TGrupoServidor& group, TServidorList& available, TServidorList& members,
                                     TServidorList& nonMembers) {
        frmCadGrupo = new TfrmCadGrupo(this);
        frmCadGrupo->GrupoServidor = &group;
        for (std::int32_t i = 0; i < available.Count(); ++i)
            frmCadGrupo->AvailableServers->AddUnique(available.Get(i));
        const bool ok = frmCadGrupo->ShowModal() == mrOk;
        // After a cancel the caller's two lists stay untouched; after OK they are filled here,
        // while the dialog's own lists still exist.
        if (ok) {
            for (std::int32_t i = 0; i < frmCadGrupo->GroupMembers->Count(); ++i)
                members.AddUnique(frmCadGrupo->GroupMembers->Get(i));
            for (std::int32_t i = 0; i < frmCadGrupo->NonMembers->Count(); ++i)
                nonMembers.AddUnique(frmCadGrupo->NonMembers->Get(i));
        }
        delete frmCadGrupo;
        frmCadGrupo = nullptr;
        return ok;
    };
    PreferencesDialog = [this](TDadosConfigViewer& preferences) {
        frmCfgViewer = new TfrmCfgViewer(this);
        // A plug-in's configuration is kept in the viewer's settings store.
        frmCfgViewer->SettingsStore = SQLiteStorage.get();
        frmCfgViewer->SetData(preferences);
        frmCfgViewer->ShowModal();
        // The dialog's own change flag decides, not the result of ShowModal.
        const bool changed = frmCfgViewer->IsChanged();
        if (changed)
            preferences.Assign(frmCfgViewer->GetData());
        delete frmCfgViewer;
        frmCfgViewer = nullptr;
        return changed;
    };
}
