#include "ui/ConfigAlarmesGprs.h"

#include "comm/GprsServerManager.h"
#include "core/Instrumento.h"
#include "core/Language.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinPanel.h"
#include "ui/CadAlarmeGprs.h"
#include "ui/Languages_gprs.h"
#include "viewers/ManipulaModelosVwr.h"
#include "viewers/VwrBaseInstrument.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The module keeps at most this many rules, all instruments together.
constexpr std::int32_t kMaxRules = 128;

QPushButton* SpeedButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& text)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    if (text.isEmpty())
        button->setIcon(parent->style()->standardIcon(icon));
    else
        button->setText(text);
    button->setFixedSize(28, 28);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmConfigAlarmesGprs::TfrmConfigAlarmesGprs(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmConfigAlarmesGprs"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(980, 520);

    lstInstrumentos = new QListWidget(this);
    lstInstrumentos->setObjectName(QStringLiteral("lstInstrumentos"));
    lstInstrumentos->setFixedWidth(210);
    connect(lstInstrumentos, &QListWidget::currentRowChanged, this, [this] {
        if (!m_updatingList)
            lstInstrumentosListBoxClick();
    });

    scrollAlarmes = new QScrollArea(this);
    scrollAlarmes->setObjectName(QStringLiteral("scrollAlarmes"));
    scrollAlarmes->setWidgetResizable(true);
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("scrollAlarmesContent"));
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    pnAddAlarm = new TbsSkinPanel(rows);
    pnAddAlarm->setObjectName(QStringLiteral("pnAddAlarm"));
    pnAddAlarm->SetBorderStyle(TbsSkinBorderStyle::bvNone);
    pnAddAlarm->setFixedHeight(TfrmCadAlarmeGprs::RowHeight);
    btnNovoAlarme = new TbsSkinButton(QStringLiteral("Novo Alarme"), pnAddAlarm);
    btnNovoAlarme->setObjectName(QStringLiteral("btnNovoAlarme"));
    btnNovoAlarme->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnNovoAlarme->setGeometry(8, 12, 150, 25);
    btnNovoAlarme->setAutoDefault(false);
    connect(btnNovoAlarme, &QPushButton::clicked, this, [this] { btnNovoAlarmeClick(); });
    m_rowsLayout->addWidget(pnAddAlarm);
    m_rowsLayout->addStretch(1);
    scrollAlarmes->setWidget(rows);

    btnAdd = SpeedButton(this, "btnAdd", QStyle::SP_CustomBase, QStringLiteral("+"));
    btnRemove = SpeedButton(this, "btnRemove", QStyle::SP_CustomBase, QString(QChar(0x2212)));
    btnUp = SpeedButton(this, "btnUp", QStyle::SP_ArrowUp, {});
    btnDown = SpeedButton(this, "btnDown", QStyle::SP_ArrowDown, {});
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(btnUp, &QPushButton::clicked, this, [this] { btnUpClick(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { btnDownClick(); });

    btnEnviarAlarmes = new TbsSkinButton(QStringLiteral("Enviar para o QVGPRS"), this);
    btnEnviarAlarmes->setObjectName(QStringLiteral("btnEnviarAlarmes"));
    btnLerAlarmes = new TbsSkinButton(QStringLiteral("Ler do QVGPRS"), this);
    btnLerAlarmes->setObjectName(QStringLiteral("btnLerAlarmes"));
    btnFechar = new TbsSkinButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* button : {static_cast<QPushButton*>(btnEnviarAlarmes), static_cast<QPushButton*>(btnLerAlarmes),
                                static_cast<QPushButton*>(btnFechar)}) {
        button->setAutoDefault(false);
        button->setMinimumSize(150, 27);
    }
    connect(btnEnviarAlarmes, &QPushButton::clicked, this, [this] { btnEnviarAlarmesClick(); });
    connect(btnLerAlarmes, &QPushButton::clicked, this, [this] { btnLerAlarmesClick(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto* side = new QVBoxLayout;
    for (QPushButton* button : {btnAdd, btnRemove, btnUp, btnDown})
        side->addWidget(button);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(lstInstrumentos);
    middle->addWidget(scrollAlarmes, 1);
    middle->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnEnviarAlarmes);
    bottom->addWidget(btnLerAlarmes);
    bottom->addStretch(1);
    bottom->addWidget(btnFechar);
    auto* all = new QVBoxLayout(this);
    all->addLayout(middle, 1);
    all->addLayout(bottom);

    m_language = std::make_unique<Language>(ConfigAlarmesGprsTable, ConfigAlarmesGprsTableRows, CurrentLanguageNumber());
    UpdateButtons();
}

TfrmConfigAlarmesGprs::~TfrmConfigAlarmesGprs()
{
    // The rows go before the rules they point to.
    DeleteRows();
    // A transfer under way is not dropped: the pages already started reach
    // the module, which would then hold a set the data file does not, and
    // stay in configuration mode with the wait dialog up. Otherwise the
    // transfer takes its own steps out of the server, and only those: the
    // editor sets none of its own.
    HandOverTransfer();
    m_transfer.reset();
    FreeRules();
}

TServidorGprs* TfrmConfigAlarmesGprs::Servidor() const
{
    return m_server.Count() > 0 ? static_cast<TServidorGprs*>(m_server.Get(0)) : nullptr;
}

void TfrmConfigAlarmesGprs::SetServidor(TServidorGprs* server)
{
    m_server.Clear();
    m_server.AddUnique(server);
}

std::string TfrmConfigAlarmesGprs::Text(const char* key) const
{
    return m_language->Text(key);
}

void TfrmConfigAlarmesGprs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_loaded)
        FormShow(this);
}

void TfrmConfigAlarmesGprs::FormShow(QObject* sender)
{
    if (!ManipulaDadosDB)
        throw Exception("Must have 'ManipulaDadosDB' configured! Please inform Quorvel Controls.");
    if (!Servidor())
        throw Exception("Must have parameter 'Servidor' configured! Please inform Quorvel Controls.");
    m_loaded = true;
    Translate();
    LoadRules();
    TServidorGprs* server = Servidor();
    std::int32_t chosen = -1;
    for (std::int32_t i = 0; i < server->Instruments.Count() && chosen < 0; ++i)
        if (server->Instruments.Get(i)->Address == EnderecoInstrumento)
            chosen = i;
    if (chosen < 0 && server->Instruments.Count() > 0)
        chosen = 0;
    if (chosen >= 0 && lstInstrumentos->count() > 0) {
        m_updatingList = true;
        lstInstrumentos->setCurrentRow(chosen);
        m_updatingList = false;
        lstInstrumentosListBoxClick();
    }
    UpdateButtons();
    if (sender && lstInstrumentos->isVisible())
        lstInstrumentos->setFocus();
}

void TfrmConfigAlarmesGprs::Translate()
{
    ApplyFormLanguage(*m_language, m_shownLanguage, CurrentLanguageNumber(), this, false, true);
}

void TfrmConfigAlarmesGprs::LoadRules()
{
    TServidorGprs* server = Servidor();
    m_loadFailed = !ManipulaDadosDB->LoadGprsAlarmsOfServer(*server, Alarmes);
    RemovePlaceholders(Alarmes);
    lstInstrumentos->clear();
    VariaveisInstrumentos.clear();
    m_variablesOf.clear();
    for (std::int32_t i = 0; i < server->Instruments.Count(); ++i) {
        TInstrumento* instrument = server->Instruments.Get(i);
        lstInstrumentos->addItem(ToQString(InstrumentCaption(instrument)));
        auto variables = std::make_unique<TqvAlarmVariaveisGprsList>();
        if (TVwrBaseInstrument* viewer = ManipulaModelos ? ManipulaModelos->GetViewer(instrument->Model) : nullptr)
            viewer->GetGprsAlarmVariables(variables.get(), instrument);
        VariaveisInstrumentos.push_back(std::move(variables));
        m_variablesOf.push_back(instrument);
    }
}

std::string TfrmConfigAlarmesGprs::InstrumentCaption(TInstrumento* instrument) const
{
    const std::int32_t count = Alarmes.CountOfInstrument(instrument);
    return count > 0 ? instrument->Description + " (" + std::to_string(count) + ")" : instrument->Description;
}

void TfrmConfigAlarmesGprs::RenewCaption(TInstrumento* instrument)
{
    TServidorGprs* server = Servidor();
    if (!server || !instrument)
        return;
    const std::int32_t index = server->Instruments.IndexOf(instrument);
    if (index >= 0 && index < lstInstrumentos->count())
        lstInstrumentos->item(index)->setText(ToQString(InstrumentCaption(instrument)));
}

void TfrmConfigAlarmesGprs::RenewCaptions()
{
    if (TServidorGprs* server = Servidor())
        for (std::int32_t i = 0; i < server->Instruments.Count(); ++i)
            RenewCaption(server->Instruments.Get(i));
}

TqvAlarmVariaveisGprsList* TfrmConfigAlarmesGprs::VariablesOf(TInstrumento* instrument) const
{
    for (std::size_t i = 0; i < m_variablesOf.size(); ++i)
        if (m_variablesOf[i] == instrument)
            return VariaveisInstrumentos[i].get();
    return nullptr;
}

TInstrumento* TfrmConfigAlarmesGprs::SelectedInstrument() const
{
    TServidorGprs* server = Servidor();
    const int row = lstInstrumentos->currentRow();
    if (!server || row < 0 || row >= server->Instruments.Count())
        return nullptr;
    return server->Instruments.Get(row);
}

std::vector<TfrmCadAlarmeGprs*> TfrmConfigAlarmesGprs::ShownRows() const
{
    std::vector<TfrmCadAlarmeGprs*> shown;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto* row = qobject_cast<TfrmCadAlarmeGprs*>(m_rowsLayout->itemAt(i)->widget()))
            shown.push_back(row);
    return shown;
}

void TfrmConfigAlarmesGprs::lstInstrumentosListBoxClick()
{
    scrollAlarmes->setVisible(false);
    if (TInstrumento* instrument = SelectedInstrument()) {
        ShowRulesOf(instrument);
        ClearSelection();
        UpdateButtons();
    }
    scrollAlarmes->setVisible(true);
}

void TfrmConfigAlarmesGprs::ShowRulesOf(TInstrumento* instrument)
{
    HideRows();
    for (std::int32_t i = 0; i < Alarmes.Count(); ++i) {
        TqvAlarmGprs* rule = Alarmes.Get(i);
        if (rule->Instrumento == instrument && rule->Condicao->Operacao != GprsOpPlaceholder)
            GetOrCreateRow(rule, VariablesOf(instrument));
    }
}

void TfrmConfigAlarmesGprs::HideRows()
{
    for (TfrmCadAlarmeGprs* row : ShownRows()) {
        m_rowsLayout->removeWidget(row);
        row->hide();
    }
}

TfrmCadAlarmeGprs* TfrmConfigAlarmesGprs::GetOrCreateRow(TqvAlarmGprs* rule, TqvAlarmVariaveisGprsList* variables)
{
    auto found = std::find_if(Linhas.begin(), Linhas.end(), [rule](auto* row) { return row->Alarme == rule; });
    TfrmCadAlarmeGprs* row = found == Linhas.end() ? nullptr : *found;
    if (!row) {
        row = new TfrmCadAlarmeGprs(scrollAlarmes->widget());
        row->Variaveis = variables;
        row->SetAlarm(rule);
        row->OnSelect = [this](TfrmCadAlarmeGprs* selected) { RowSelected(selected); };
        row->OnNavigateKey = [this](TfrmCadAlarmeGprs* from, QWidget* sender, Qt::KeyboardModifiers shift, int key) {
            RowNavigateKey(from, sender, shift, key);
        };
        Linhas.push_back(row);
    }
    // Just above the new-alarm panel, which stays last.
    PlaceRow(row, m_rowsLayout->indexOf(pnAddAlarm));
    return row;
}

void TfrmConfigAlarmesGprs::PlaceRow(TfrmCadAlarmeGprs* row, int index)
{
    m_rowsLayout->removeWidget(row);
    m_rowsLayout->insertWidget(index, row);
    row->show();
}

void TfrmConfigAlarmesGprs::btnNovoAlarmeClick()
{
    btnAdd->click();
}

void TfrmConfigAlarmesGprs::btnAddClick()
{
    if (TInstrumento* instrument = SelectedInstrument())
        AddRule(instrument);
    UpdateButtons();
}

void TfrmConfigAlarmesGprs::AddRule(TInstrumento* instrument)
{
    auto* rule = new TqvAlarmGprs;
    rule->Instrumento = instrument;
    rule->Ativo = true;
    Alarmes.Add(rule);
    TfrmCadAlarmeGprs* row = GetOrCreateRow(rule, VariablesOf(instrument));
    if (row->isVisible()) {
        RowSelected(row);
        FocusRow(row);
        row->edtDescricao->setFocus();
    }
    RenewCaption(instrument);
}

void TfrmConfigAlarmesGprs::FocusRow(TfrmCadAlarmeGprs* row)
{
    if (!row->isVisible())
        return;
    scrollAlarmes->widget()->layout()->activate();
    scrollAlarmes->ensureWidgetVisible(row, 0, 0);
    row->setFocus();
}

void TfrmConfigAlarmesGprs::UpdateButtons()
{
    const bool editing = !Running();
    const bool canAdd = editing && SelectedInstrument() && Alarmes.Count() < kMaxRules;
    btnAdd->setEnabled(canAdd);
    btnNovoAlarme->setEnabled(canAdd);
    btnRemove->setEnabled(editing && LinhaSelecionada);
    btnUp->setEnabled(editing && LinhaSelecionada && PreviousRowOfInstrument(LinhaSelecionada));
    btnDown->setEnabled(editing && LinhaSelecionada && NextRowOfInstrument(LinhaSelecionada));
    btnEnviarAlarmes->setEnabled(editing);
    btnLerAlarmes->setEnabled(editing);
    lstInstrumentos->setEnabled(editing);
    scrollAlarmes->setEnabled(editing);
}

TfrmCadAlarmeGprs* TfrmConfigAlarmesGprs::PreviousRowOfInstrument(TfrmCadAlarmeGprs* row) const
{
    const auto at = std::find(Linhas.begin(), Linhas.end(), row);
    if (at == Linhas.end() || !row->Alarme)
        return nullptr;
    for (auto it = std::make_reverse_iterator(at); it != Linhas.rend(); ++it)
        if ((*it)->Alarme && (*it)->Alarme->Instrumento == row->Alarme->Instrumento)
            return *it;
    return nullptr;
}

TfrmCadAlarmeGprs* TfrmConfigAlarmesGprs::NextRowOfInstrument(TfrmCadAlarmeGprs* row) const
{
    const auto at = std::find(Linhas.begin(), Linhas.end(), row);
    if (at == Linhas.end() || !row->Alarme)
        return nullptr;
    for (auto it = at + 1; it != Linhas.end(); ++it)
        if ((*it)->Alarme && (*it)->Alarme->Instrumento == row->Alarme->Instrumento)
            return *it;
    return nullptr;
}

void TfrmConfigAlarmesGprs::RowSelected(TfrmCadAlarmeGprs* row)
{
    for (TfrmCadAlarmeGprs* each : Linhas)
        each->SetTransparent(each == row);
    LinhaSelecionada = row;
    UpdateButtons();
}

void TfrmConfigAlarmesGprs::ClearSelection()
{
    for (TfrmCadAlarmeGprs* each : Linhas)
        each->SetTransparent(false);
    LinhaSelecionada = nullptr;
}

void TfrmConfigAlarmesGprs::RowNavigateKey(TfrmCadAlarmeGprs* row, QWidget* sender, Qt::KeyboardModifiers,
                                           int key)
{
    TfrmCadAlarmeGprs* target = key == Qt::Key_Down ? NextRowOfInstrument(row)
                                : key == Qt::Key_Up ? PreviousRowOfInstrument(row)
                                                    : nullptr;
    if (!target)
        return;
    RowSelected(target);
    if (!target->isVisible())
        return;
    FocusRow(target);
    if (sender)
        if (auto* same = target->findChild<QWidget*>(sender->objectName()); same && same->isVisible())
            same->setFocus();
}

void TfrmConfigAlarmesGprs::btnRemoveClick()
{
    TfrmCadAlarmeGprs* row = LinhaSelecionada;
    const auto at = std::find(Linhas.begin(), Linhas.end(), row);
    if (!row || at == Linhas.end())
        return;
    TfrmCadAlarmeGprs* neighbour = NextRowOfInstrument(row);
    if (!neighbour)
        neighbour = PreviousRowOfInstrument(row);
    TqvAlarmGprs* rule = row->Alarme;
    TInstrumento* instrument = rule ? rule->Instrumento : nullptr;
    Linhas.erase(at);
    delete row;
    if (rule) {
        Alarmes.Extract(rule);
        delete rule;
    }
    LinhaSelecionada = neighbour;
    if (neighbour)
        neighbour->SetTransparent(true);
    UpdateButtons();
    RenewCaption(instrument);
}

void TfrmConfigAlarmesGprs::btnUpClick()
{
    if (LinhaSelecionada)
        if (TfrmCadAlarmeGprs* previous = PreviousRowOfInstrument(LinhaSelecionada))
            MoveRow(LinhaSelecionada, previous);
    UpdateButtons();
}

void TfrmConfigAlarmesGprs::btnDownClick()
{
    if (LinhaSelecionada)
        if (TfrmCadAlarmeGprs* next = NextRowOfInstrument(LinhaSelecionada))
            MoveRow(next, LinhaSelecionada);
    UpdateButtons();
}

void TfrmConfigAlarmesGprs::MoveRow(TfrmCadAlarmeGprs* moving, TfrmCadAlarmeGprs* target)
{
    // moving comes after target in the rules, the rows and on screen; it
    // takes target's place and target follows it.
    const std::int32_t from = Alarmes.IndexOf(moving->Alarme);
    const std::int32_t to = Alarmes.IndexOf(target->Alarme);
    if (from >= 0 && to >= 0) {
        Alarmes.Delete(from);
        Alarmes.Insert(to, moving->Alarme);
    }
    Linhas.erase(std::find(Linhas.begin(), Linhas.end(), moving));
    Linhas.insert(std::find(Linhas.begin(), Linhas.end(), target), moving);
    const int place = m_rowsLayout->indexOf(target);
    if (place >= 0)
        PlaceRow(moving, place);
}

void TfrmConfigAlarmesGprs::SelectRow(TfrmCadAlarmeGprs* row)
{
    TServidorGprs* server = Servidor();
    TInstrumento* instrument = row->Alarme ? row->Alarme->Instrumento : nullptr;
    if (server && instrument && instrument != SelectedInstrument()) {
        m_updatingList = true;
        lstInstrumentos->setCurrentRow(server->Instruments.IndexOf(instrument));
        m_updatingList = false;
        lstInstrumentosListBoxClick();
    }
    ClearSelection();
    RowSelected(row);
    FocusRow(row);
}

void TfrmConfigAlarmesGprs::DeleteRows()
{
    LinhaSelecionada = nullptr;
    std::vector<TfrmCadAlarmeGprs*> rows;
    rows.swap(Linhas);
    for (TfrmCadAlarmeGprs* row : rows)
        delete row;
}

void TfrmConfigAlarmesGprs::FreeRules()
{
    for (std::int32_t i = 0; i < Alarmes.Count(); ++i)
        delete Alarmes.Get(i);
    Alarmes.Clear();
}

void TfrmConfigAlarmesGprs::btnEnviarAlarmesClick()
{
    (void)SendRules();
}

bool TfrmConfigAlarmesGprs::SendRules()
{
    if (!Servidor() || Running())
        return false;
    // A rule whose instrument was freed cannot be sent; preparing the set
    // frees it, so its row goes first.
    for (std::size_t i = Linhas.size(); i-- > 0;) {
        TfrmCadAlarmeGprs* row = Linhas[i];
        if (!row->Alarme || !row->Alarme->Instrumento) {
            if (row == LinhaSelecionada)
                LinhaSelecionada = nullptr;
            Linhas.erase(Linhas.begin() + static_cast<std::ptrdiff_t>(i));
            delete row;
        }
    }
    for (TfrmCadAlarmeGprs* row : Linhas) {
        row->StoreToAlarm();
        std::string error;
        if (row->edtDescricao->Text().empty())
            error = Text("ERR_DESCRICAO");
        else if (!row->ChosenVariable())
            error = Text("ERR_VARIAVEL");
        else if (const auto value = row->ValueError())
            error = Text("ERR_ENVIO") + "\n\n\"" + *value + "\" " + Text("ERR_VALOR");
        else if (const auto range = row->OutOfRange())
            error = Text("ERR_ENVIO") + "\n\n" + RangeText(*range);
        if (!error.empty()) {
            SelectRow(row);
            Tell(error, true);
            return false;
        }
    }
    return StartTransfer(false);
}

std::string TfrmConfigAlarmesGprs::RangeText(const TfrmCadAlarmeGprs::RangeError& range) const
{
    // Each part goes in as it is: none is read as a place of another.
    std::string text;
    const std::string pattern = Text("ERR_FAIXA");
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '3') {
            const char which = pattern[++i];
            text += which == '1' ? range.Typed : which == '2' ? range.Low : range.High;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

void TfrmConfigAlarmesGprs::btnLerAlarmesClick()
{
    if (!Servidor() || Running())
        return;
    RequireManager();
    // The read replaces every rule: what the rows show is kept in their
    // rules meanwhile (a failed read shows it again), and no row outlives
    // the rule it edits.
    for (TfrmCadAlarmeGprs* row : Linhas)
        row->StoreToAlarm();
    DeleteRows();
    (void)StartTransfer(true);
}

void TfrmConfigAlarmesGprs::RequireManager() const
{
    if (!GprsServer)
        throw Exception("Must have 'GprsServer' configured! Please inform Quorvel Controls.");
}

bool TfrmConfigAlarmesGprs::StartTransfer(bool reading)
{
    RequireManager();
    TServidorGprs* server = Servidor();
    if (!m_transfer || m_transfer->Server() != server) {
        m_transfer = std::make_unique<TGprsRuleTransfer>(*GprsServer, *server);
        m_transfer->OnFinished = [this](TGprsRuleTransfer::Outcome outcome, const std::string& reason) {
            TransferFinished(outcome, reason);
        };
    }
    m_reading = reading;
    const bool started = reading ? m_transfer->Read(Alarmes) : m_transfer->Send(Alarmes);
    UpdateButtons();
    return started;
}

void TfrmConfigAlarmesGprs::TransferFinished(TGprsRuleTransfer::Outcome outcome, const std::string& reason)
{
    // Runs as the transfer's last act, once its steps are off the server.
    UpdateButtons();
    if (m_reading) {
        lstInstrumentosListBoxClick();
        RenewCaptions();
    }
    TellOutcome(OutcomeTexts(), outcome, reason);
    FireEvent(OnOperationEnded, outcome);
}

void TfrmConfigAlarmesGprs::HandOverTransfer()
{
    // Without the module server the transfer cannot go on (the program is
    // ending); it is dropped as before.
    if (!Running() || GprsServer != &m_transfer->Manager())
        return;
    // The rules a read brings go with the transfer: a read cut short by the
    // close shows nothing, so it is not told as done. Its end is told titled
    // with the server, since no window of it is left to say which: it may
    // come long after, the module's answer awaited.
    TOutcomeTexts texts = OutcomeTexts();
    if (const TServidorGprs* server = m_transfer->Server())
        texts.Title = texts.ErrorTitle = server->Name;
    m_transfer->OnFinished = [texts](TGprsRuleTransfer::Outcome outcome, const std::string& reason) {
        if (outcome != TGprsRuleTransfer::Outcome::Read)
            TellOutcome(texts, outcome, reason);
    };
    GprsServer->KeepRuleTransfer(std::move(m_transfer));
}

TfrmConfigAlarmesGprs::TOutcomeTexts TfrmConfigAlarmesGprs::OutcomeTexts() const
{
    const std::string title = FromQString(windowTitle());
    return {title,
            title,
            Text("MSG_ENVIADOS_SUCESSO"),
            Text("MSG_LEITURA_SUCESSO"),
            Text("ERR_ENVIO"),
            Text("ERR_RECEBER"),
            Text("MSG_NAO_CONFIRMADO")};
}

void TfrmConfigAlarmesGprs::TellOutcome(const TOutcomeTexts& texts, TGprsRuleTransfer::Outcome outcome,
                                        const std::string& reason)
{
    using Outcome = TGprsRuleTransfer::Outcome;
    const std::string detail = reason.empty() ? std::string() : "\n\n" + reason;
    switch (outcome) {
    case Outcome::Sent:
        Tell(texts.Title, texts.Sent, false);
        break;
    case Outcome::Read:
        Tell(texts.Title, texts.Read, false);
        break;
    case Outcome::Refused:
    case Outcome::SendFailed:
    case Outcome::StoreFailed:
        Tell(texts.ErrorTitle, texts.SendError + detail, true);
        break;
    case Outcome::ReadFailed:
        Tell(texts.ErrorTitle, texts.ReadError + detail, true);
        break;
    case Outcome::Unconfirmed:
        Tell(texts.ErrorTitle, texts.Unconfirmed, true);
        break;
    case Outcome::Busy:      // the module server has told it
    case Outcome::Cancelled: // the user's own act
        break;
    }
}

void TfrmConfigAlarmesGprs::Tell(const std::string& text, bool error)
{
    Tell(FromQString(windowTitle()), text, error);
}

void TfrmConfigAlarmesGprs::Tell(const std::string& title, const std::string& text, bool error)
{
    (void)SkinMessageBox().MessageDlg(text, title, error ? mtError : mtWarning, {mbOK});
}
