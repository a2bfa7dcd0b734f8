#pragma once

#include "comm/GprsRuleTransfer.h"
#include "core/EstruturaAlarmesGprs.h"
#include "core/ServidorList.h"
#include "ui/CadAlarmeGprs.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Language;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TbsSkinButton;
class TbsSkinPanel;
class TInstrumento;
class TServidorGprs;

// The alarm-rule editor of one GPRS server: the rules its module evaluates,
// per instrument, edited in rows, sent to the module in pages and read back
// from it through a TGprsRuleTransfer on the global GprsServer.
//
// Shown modally by the main window, or used hidden to re-send the server's
// stored rules (FormShow with no sender, then btnEnviarAlarmesClick); a
// hidden editor must live until OnOperationEnded. The window may be closed
// while a transfer runs: destroying it then hands the transfer, with its
// rules, to the module server, which takes it to the end the window would
// have given it (the data file stores what the module took, the module
// leaves configuration mode, the wait dialog closes, the outcome is told)
// without calling into the window. Main thread.
class TfrmConfigAlarmesGprs : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfigAlarmesGprs(QWidget* owner = nullptr);
    // Frees the rules and the variable lists, or hands a running transfer
    // with its rules to the module server; the rows go with the window.
    ~TfrmConfigAlarmesGprs() override;

    // The server whose rules are edited, set before showing; nil once that
    // server has been freed.
    TServidorGprs* Servidor() const;
    void SetServidor(TServidorGprs* server);
    // The instrument to select first; 0 for the first one.
    std::int32_t EnderecoInstrumento = 0;

    // The rules of the server; owned. Holds no placeholder while editing.
    TqvAlarmGprsList Alarmes;
    // The alarm variables of each instrument of the server, in its order.
    std::vector<std::unique_ptr<TqvAlarmVariaveisGprsList>> VariaveisInstrumentos;
    // Every row made so far, in creation order, shown or not.
    std::vector<TfrmCadAlarmeGprs*> Linhas;
    TfrmCadAlarmeGprs* LinhaSelecionada = nullptr;

    QListWidget* lstInstrumentos = nullptr;
    QScrollArea* scrollAlarmes = nullptr;
    TbsSkinPanel* pnAddAlarm = nullptr;
    TbsSkinButton* btnNovoAlarme = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    TbsSkinButton* btnEnviarAlarmes = nullptr;
    TbsSkinButton* btnLerAlarmes = nullptr;
    TbsSkinButton* btnFechar = nullptr;

    // Run once at the end of every send or read that started, and when one
    // did not start, after its message; the outcome of the transfer.
    std::function<void(TGprsRuleTransfer::Outcome outcome)> OnOperationEnded;

    // Loads the server's rules and instruments; with a sender also focuses
    // the instrument list. Raises without a data file or a server.
    void FormShow(QObject* sender);
    void lstInstrumentosListBoxClick();
    void btnNovoAlarmeClick();
    void btnAddClick();
    void btnRemoveClick();
    void btnUpClick();
    void btnDownClick();
    void btnEnviarAlarmesClick();
    void btnLerAlarmesClick();
    // True when the send went to the module's steps.
    bool SendRules();
    bool Running() const { return m_transfer && m_transfer->Running(); }
    // The server's stored rules did not load whole (the data file has told
    // why): what the editor holds is less than what is stored.
    bool LoadFailed() const { return m_loadFailed; }

    // The instrument selected in the list; nil when none.
    TInstrumento* SelectedInstrument() const;
    // The rows shown now, top to bottom.
    std::vector<TfrmCadAlarmeGprs*> ShownRows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Translate();
    void LoadRules();
    std::string InstrumentCaption(TInstrumento* instrument) const;
    void RenewCaption(TInstrumento* instrument);
    void RenewCaptions();
    TqvAlarmVariaveisGprsList* VariablesOf(TInstrumento* instrument) const;
    void ShowRulesOf(TInstrumento* instrument);
    void HideRows();
    TfrmCadAlarmeGprs* GetOrCreateRow(TqvAlarmGprs* rule, TqvAlarmVariaveisGprsList* variables);
    void PlaceRow(TfrmCadAlarmeGprs* row, int index);
    void AddRule(TInstrumento* instrument);
    void UpdateButtons();
    TfrmCadAlarmeGprs* PreviousRowOfInstrument(TfrmCadAlarmeGprs* row) const;
    TfrmCadAlarmeGprs* NextRowOfInstrument(TfrmCadAlarmeGprs* row) const;
    void RowSelected(TfrmCadAlarmeGprs* row);
    void ClearSelection();
    void RowNavigateKey(TfrmCadAlarmeGprs* row, QWidget* sender, Qt::KeyboardModifiers shift, int key);
    void SelectRow(TfrmCadAlarmeGprs* row);
    void FocusRow(TfrmCadAlarmeGprs* row);
    // Swaps the rules and rows of two neighbouring rows of one instrument:
    // moving takes the place of target.
    void MoveRow(TfrmCadAlarmeGprs* moving, TfrmCadAlarmeGprs* target);
    void DeleteRows();
    void FreeRules();
    void RequireManager() const;
    // The telling of a compare value out of its variable's range, in the
    // window's language.
    std::string RangeText(const TfrmCadAlarmeGprs::RangeError& range) const;
    bool StartTransfer(bool reading);
    void TransferFinished(TGprsRuleTransfer::Outcome outcome, const std::string& reason);
    // Gives the running transfer to the module server, told to say its
    // outcome as the window would, when there is one to give.
    void HandOverTransfer();
    // What the editor says at the end of a transfer, taken from the window
    // so that a transfer that outlives it still says it.
    struct TOutcomeTexts {
        std::string Title, ErrorTitle, Sent, Read, SendError, ReadError, Unconfirmed;
    };
    TOutcomeTexts OutcomeTexts() const;
    static void TellOutcome(const TOutcomeTexts& texts, TGprsRuleTransfer::Outcome outcome, const std::string& reason);
    void Tell(const std::string& text, bool error);
    static void Tell(const std::string& title, const std::string& text, bool error);
    std::string Text(const char* key) const;

    // Holds the one server; a server freed leaves it by itself.
    TServidorList m_server {false};
    std::unique_ptr<TGprsRuleTransfer> m_transfer;
    // The instrument each entry of VariaveisInstrumentos belongs to.
    std::vector<const TInstrumento*> m_variablesOf;
    QVBoxLayout* m_rowsLayout = nullptr;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_reading = false;
    std::int32_t m_shownLanguage = 0;
    bool m_updatingList = false;
    std::unique_ptr<Language> m_language;
};
