#include "ui/CadAlarmeGprs.h"

#include "core/EstruturaAlarmesGprs.h"
#include "core/Language.h"
#include "core/UdmGlobal.h"
#include "platform/Component.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinMenuButton.h"
#include "platform/bsSkinNumericEdit.h"
#include "platform/bsSkinPanel.h"
#include "platform/bsSkinPopupMenu.h"
#include "ui/FormControls.h"
#include "ui/Languages_gprs.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace {

constexpr std::array<const char*, 10> kSymbols = {"=", "!=", "<", "<=", ">", ">=", "><=", "><", "<>=", "<>"};
// The condition menu's items, in the order of kSymbols.
constexpr std::array<const char*, 10> kConditionItems = {
    "mnIgual",     "mnDiferente",          "mnMenorQue",  "mnMenorigual",         "Maiorque1",
    "Maiorigual1", "Intrafaixainclusive1", "Intrafaixa1", "Extrafaixainclusive1", "Extrafaixaexclusive1"};
// The operation stored for each menu position.
constexpr std::array<std::int32_t, 10> kOperationOfCondition = {
    GprsOpEqual,          GprsOpDifferent,       GprsOpLess,           GprsOpLessOrEqual,
    GprsOpGreater,        GprsOpGreaterOrEqual,  GprsOpInsideInclusive, GprsOpInsideExclusive,
    GprsOpOutsideInclusive, GprsOpOutsideExclusive};
// The first condition that is a range (it carries a second value).
constexpr int kFirstRangeCondition = 6;
// The decimals a row's value edits show until a variable tells theirs.
constexpr std::uint8_t kFreshRowDecimals = 1;
// The frame's own colour, which a selected row lets show through (0x00BBGGRR).
constexpr std::uint32_t kFrameColour = 14673119;

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The symbol a menu item puts on the condition button.
std::string SymbolOfCaption(const std::string& caption)
{
    return Trimmed(caption.substr(0, 3));
}

// The digits after the decimal mark of a number's text, trailing zeros not
// counted.
std::int32_t FractionDigits(const std::string& text)
{
    const auto mark = text.find('.');
    if (mark == std::string::npos)
        return 0;
    const auto last = text.find_last_not_of('0');
    return last == std::string::npos || last <= mark ? 0 : static_cast<std::int32_t>(last - mark);
}

// The decimals the value edits show for a variable: its own, as far as an
// edit can show them; a fresh row's with no variable.
std::uint8_t ShownDecimals(const TqvAlarmVariavelGprs* variable)
{
    return variable ? static_cast<std::uint8_t>(std::clamp(variable->CasasDecimais, 0, 9)) : kFreshRowDecimals;
}

QColor DelphiColour(std::uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

int ConditionIndexOf(const std::string& text)
{
    std::string key = Trimmed(text);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    for (std::size_t i = 0; i < kSymbols.size(); ++i)
        if (key == kSymbols[i])
            return static_cast<int>(i);
    return 0;
}

TfrmCadAlarmeGprs::TfrmCadAlarmeGprs(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCadAlarmeGprs"));
    setFixedHeight(RowHeight);
    setMinimumWidth(560);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, DelphiColour(kFrameColour));
    setPalette(colours);

    pnFundo = new TbsSkinPanel(this);
    pnFundo->setObjectName(QStringLiteral("pnFundo"));
    pnFundo->SetBorderStyle(TbsSkinBorderStyle::bvNone);
    pnFundo->OnClick = [this](QObject*) { pnFundoClick(); };

    edtDescricao = MakeEdit(this, pnFundo, "edtDescricao", 8, 14, 200, 255);

    cmbVariavel = new QComboBox(pnFundo);
    cmbVariavel->setObjectName(QStringLiteral("cmbVariavel"));
    cmbVariavel->setEditable(false);
    connect(cmbVariavel, &QComboBox::activated, this, [this] { cmbVariavelChange(); });

    btnCondicao = new TbsSkinMenuButton(this);
    btnCondicao->setParent(pnFundo);
    btnCondicao->setObjectName(QStringLiteral("btnCondicao"));
    btnCondicao->SetCaption("=");
    btnCondicao->OnClick = [this](QObject*) { btnCondicaoClick(); };

    pmCondicoes = new TbsSkinPopupMenu(this);
    pmCondicoes->setObjectName(QStringLiteral("pmCondicoes"));
    for (int i = 0; i < static_cast<int>(kConditionItems.size()); ++i) {
        QAction* item = pmCondicoes->AddItem(kConditionItems[static_cast<std::size_t>(i)]);
        item->setObjectName(QString::fromLatin1(kConditionItems[static_cast<std::size_t>(i)]));
        // Translated with the row, which owns its menu's items by name.
        SetOwner(item, this);
        connect(item, &QAction::triggered, this, [this, i] { Extrafaixaexclusive1Click(i); });
    }

    auto makeValueEdit = [this](const char* name) {
        auto* edit = new TbsSkinNumericEdit(pnFundo);
        edit->setObjectName(QString::fromLatin1(name));
        edit->SetMaxLength(12);
        edit->SetDecimals(kFreshRowDecimals);
        edit->OnKeyPress = [](QObject*, char& key) {
            // Either key enters the program's decimal mark.
            if (key == ',' || key == '.')
                key = '.';
        };
        return edit;
    };
    edtValor1 = makeValueEdit("edtValor1");
    lblAte = new QLabel(pnFundo);
    lblAte->setObjectName(QStringLiteral("lblAte"));
    edtValor2 = makeValueEdit("edtValor2");
    connect(edtValor1, &QLineEdit::textEdited, this, [this] { m_value1.typed = true; });
    connect(edtValor2, &QLineEdit::textEdited, this, [this] { m_value2.typed = true; });

    cbLigDeslig = new QComboBox(pnFundo);
    cbLigDeslig->setObjectName(QStringLiteral("cbLigDeslig"));
    cbLigDeslig->setEditable(false);

    m_language = std::make_unique<Language>(CadAlarmeGprsTable, CadAlarmeGprsTableRows, CurrentLanguageNumber());
    m_language->TranslateForm(this);
    cbLigDeslig->addItem(ToQString(m_language->Text("LIGADO")));
    cbLigDeslig->addItem(ToQString(m_language->Text("DESLIGADO")));
    cbLigDeslig->setCurrentIndex(0);

    ShowValue(edtValor1, m_value1, "0");
    ShowValue(edtValor2, m_value2, "0");
    SetValuesVisible(true, false);
    cbLigDeslig->hide();

    // The wheel over a choice the user is not editing scrolls the rule list
    // (below): it neither takes the focus nor changes the choice.
    for (QComboBox* choice : {cmbVariavel, cbLigDeslig})
        choice->setFocusPolicy(Qt::StrongFocus);
    // Any control of the row taking the focus selects the row; the arrow
    // keys in its edits move to the row above or below.
    for (QWidget* control : std::initializer_list<QWidget*> {edtDescricao, cmbVariavel, btnCondicao, edtValor1,
                                                             edtValor2, cbLigDeslig})
        control->installEventFilter(this);
    lblAte->installEventFilter(this);
    resize(760, RowHeight);
    FrameResize();
}

TfrmCadAlarmeGprs::~TfrmCadAlarmeGprs() = default;

void TfrmCadAlarmeGprs::SetAlarm(TqvAlarmGprs* rule)
{
    if (rule == Alarme)
        return;
    Alarme = rule;
    LoadFromAlarm();
}

void TfrmCadAlarmeGprs::FillVariables()
{
    cmbVariavel->clear();
    if (!Variaveis)
        return;
    for (std::int32_t i = 0; i < Variaveis->Count(); ++i)
        cmbVariavel->addItem(ToQString(Variaveis->Get(i)->Nome));
}

const TqvAlarmVariavelGprs* TfrmCadAlarmeGprs::ChosenVariable() const
{
    const int index = cmbVariavel->currentIndex();
    if (!Variaveis || index < 0 || index >= Variaveis->Count())
        return nullptr;
    return Variaveis->Get(index);
}

void TfrmCadAlarmeGprs::LoadFromAlarm()
{
    if (!Alarme)
        return;
    const TqvAlarmCondicaoGprs& condition = *Alarme->Condicao;
    edtDescricao->SetText(Alarme->MsgErro);
    FillVariables();
    std::int32_t index = -1;
    if (Variaveis) {
        const bool onOff = condition.Operacao == GprsOpOn || condition.Operacao == GprsOpOff;
        index = onOff ? Variaveis->IndexOfBit(condition.PosPacote, condition.ValComp1)
                      : Variaveis->IndexOfPosition(condition.PosPacote);
    }
    cmbVariavel->setCurrentIndex(index);

    const std::string_view symbol = GprsOperationSymbol(condition.Operacao);
    if (!symbol.empty())
        btnCondicao->SetCaption(std::string(symbol));

    const TqvAlarmVariavelGprs* variable = ChosenVariable();
    const bool digital = variable && variable->IsDigital();
    cbLigDeslig->setVisible(digital);
    SetValuesVisible(!digital, !digital && GprsOperationHasSecondValue(condition.Operacao));
    // A digital rule has no condition to choose, as when its variable is chosen.
    btnCondicao->setEnabled(!digital);
    if (digital) {
        cbLigDeslig->setCurrentIndex(condition.Operacao == GprsOpOff ? 1 : 0);
    } else {
        // The values show at their variable's decimals, so that the row
        // shows the limits the module checks and what a send stores; with
        // no variable found they are the stored numbers, at a fresh row's
        // one decimal.
        const std::int32_t decimals = variable ? variable->CasasDecimais : 0;
        edtValor1->SetDecimals(ShownDecimals(variable));
        edtValor2->SetDecimals(ShownDecimals(variable));
        ShowValue(edtValor1, m_value1, CompareValueText(condition.ValComp1, decimals));
        ShowValue(edtValor2, m_value2, CompareValueText(condition.ValComp2, decimals));
    }
}

void TfrmCadAlarmeGprs::StoreToAlarm()
{
    m_valueError.reset();
    m_rangeError.reset();
    const TqvAlarmVariavelGprs* variable = ChosenVariable();
    if (!Alarme || !variable)
        return;
    TqvAlarmCondicaoGprs& condition = *Alarme->Condicao;
    Alarme->MsgErro = edtDescricao->Text();
    if (!cbLigDeslig->isHidden())
        condition.Operacao = cbLigDeslig->currentIndex() == 1 ? GprsOpOff : GprsOpOn;
    else
        condition.Operacao = kOperationOfCondition[static_cast<std::size_t>(ConditionIndexOf(btnCondicao->Caption()))];
    condition.Reserved = 0;
    if (condition.Operacao == GprsOpOn || condition.Operacao == GprsOpOff) {
        condition.ValComp1 = variable->Mascara;
    } else {
        // A value the data type cannot hold (or the stored 32-bit integer,
        // however far beyond it) would go to the module cut to its bytes:
        // it is told with the range that fits instead.
        const auto take = [&](const TbsSkinNumericEdit* edit, const HeldValue& held, std::int32_t& stored) {
            const GprsCompareValue scaled = StoredValue(edit, held, *variable);
            if (scaled.Kind == GprsCompareValue::NotANumber) {
                if (!m_valueError)
                    m_valueError = ValueText(edit, held);
            } else if (scaled.Kind == GprsCompareValue::OutOfRange) {
                if (!m_rangeError)
                    m_rangeError = RangeError {ValueText(edit, held),
                                               CompareValueText(scaled.Low, variable->CasasDecimais),
                                               CompareValueText(scaled.High, variable->CasasDecimais)};
            } else {
                stored = scaled.Stored;
            }
        };
        take(edtValor1, m_value1, condition.ValComp1);
        if (!edtValor2->isHidden())
            take(edtValor2, m_value2, condition.ValComp2);
    }
    condition.TipoDado = variable->TipoDado;
    condition.PosPacote = variable->PosPacote;
    condition.CasasDecimais = variable->CasasDecimais;
}

void TfrmCadAlarmeGprs::SetTransparent(bool transparent)
{
    Selecionada = transparent;
    pnFundo->SetTransparentMode(transparent);
}

void TfrmCadAlarmeGprs::pnFundoClick()
{
    if (OnSelect)
        OnSelect(this);
}

void TfrmCadAlarmeGprs::cmbVariavelChange()
{
    const TqvAlarmVariavelGprs* variable = ChosenVariable();
    if (!variable)
        return;
    const bool digital = variable->IsDigital();
    const bool secondShown = !edtValor2->isHidden();
    cbLigDeslig->setVisible(digital);
    SetValuesVisible(!digital, secondShown && !digital);
    btnCondicao->setEnabled(!digital);
    if (digital) {
        btnCondicao->SetCaption("=");
        return;
    }
    for (auto [edit, held] : {std::pair {edtValor1, &m_value1}, std::pair {edtValor2, &m_value2}}) {
        edit->SetDecimals(ShownDecimals(variable));
        // The exact value (as held, or as typed) stays through any change of
        // variable, only shown with the new decimals; the send stores it as
        // it shows at the decimals of the variable chosen then. A text that
        // is no number stays as typed, for the send to name it.
        const std::string text = ValueText(edit, *held);
        if (TryStrToFloat(text))
            ShowValue(edit, *held, text);
    }
}

void TfrmCadAlarmeGprs::btnCondicaoClick()
{
    const int checked = ConditionIndexOf(btnCondicao->Caption());
    for (int i = 0; i < pmCondicoes->ItemCount(); ++i) {
        pmCondicoes->Item(i)->setCheckable(true);
        pmCondicoes->Item(i)->setChecked(i == checked);
    }
    const QPoint corner = btnCondicao->mapToGlobal(QPoint(0, 0));
    pmCondicoes->Popup(corner.x(), corner.y());
}

void TfrmCadAlarmeGprs::Extrafaixaexclusive1Click(int item)
{
    if (item < 0 || item >= pmCondicoes->ItemCount())
        return;
    const std::string symbol = SymbolOfCaption(TbsSkinPopupMenu::Caption(pmCondicoes->Item(item)));
    btnCondicao->SetCaption(symbol);
    const bool first = !edtValor1->isHidden();
    SetValuesVisible(first, first && ConditionIndexOf(symbol) >= kFirstRangeCondition);
}

void TfrmCadAlarmeGprs::FrameResize()
{
    pnFundo->setGeometry(0, 0, width(), height());
    // The condition and its values keep to the right edge; the description
    // and the variable share the rest.
    const int right = width() - 8;
    const int valuesLeft = right - 250;
    btnCondicao->setGeometry(valuesLeft - 50, 14, 44, 21);
    edtValor1->setGeometry(valuesLeft, 14, 70, 21);
    cbLigDeslig->setGeometry(valuesLeft, 14, 100, 21);
    lblAte->adjustSize();
    lblAte->move(edtValor1->x() + edtValor1->width() + 5, 17);
    edtValor2->setGeometry(lblAte->x() + lblAte->width() + 5, 14, 70, 21);
    const int variableRight = btnCondicao->x() - 10;
    const int w = variableRight - edtDescricao->x();
    edtDescricao->resize(static_cast<int>(w * 0.57), edtDescricao->height());
    const int variableLeft = edtDescricao->x() + edtDescricao->width() + 20;
    cmbVariavel->setGeometry(variableLeft, 14, std::max(40, variableRight - variableLeft), 21);
}

bool TfrmCadAlarmeGprs::eventFilter(QObject* watched, QEvent* event)
{
    // A wheel turned to scroll the list past a row would otherwise change
    // the variable or the on/off state under the pointer, unseen, and the
    // next send would store it.
    if (event->type() == QEvent::Wheel && (watched == cmbVariavel || watched == cbLigDeslig) &&
        !static_cast<QWidget*>(watched)->hasFocus()) {
        ScrollListWith(static_cast<QWheelEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::FocusIn || (watched == lblAte && event->type() == QEvent::MouseButtonRelease)) {
        pnFundoClick();
    } else if (event->type() == QEvent::KeyRelease &&
               (watched == edtDescricao || watched == edtValor1 || watched == edtValor2)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && OnNavigateKey)
            OnNavigateKey(this, static_cast<QWidget*>(watched), key->modifiers(), key->key());
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCadAlarmeGprs::ScrollListWith(QWheelEvent* wheel)
{
    // Sent to the list's own view: Qt hands a wheel on to the controls
    // around the one under the pointer only as the window system delivers
    // it, never one the program sends.
    for (QWidget* around = parentWidget(); around; around = around->parentWidget()) {
        if (auto* list = qobject_cast<QAbstractScrollArea*>(around)) {
            QWidget* viewport = list->viewport();
            QWheelEvent handed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                               wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                               wheel->phase(), wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(viewport, &handed);
            break;
        }
    }
    wheel->accept();
}

void TfrmCadAlarmeGprs::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

void TfrmCadAlarmeGprs::ShowValue(TbsSkinNumericEdit* edit, HeldValue& held, const std::string& exact)
{
    held.exact = exact;
    held.typed = false;
    edit->setText(ToQString(FormatFixed(TryStrToFloat(exact).value_or(0.0), edit->Decimals())));
}

std::string TfrmCadAlarmeGprs::ValueText(const TbsSkinNumericEdit* edit, const HeldValue& held) const
{
    return held.typed ? edit->Text() : held.exact;
}

GprsCompareValue TfrmCadAlarmeGprs::StoredValue(const TbsSkinNumericEdit* edit, const HeldValue& held,
                                                const TqvAlarmVariavelGprs& variable) const
{
    const std::int32_t decimals = variable.CasasDecimais;
    // What the user typed is truncated from its exact text; so is a held
    // value the variable takes whole, which a send of a rule left unedited
    // then stores unchanged.
    if (held.typed || FractionDigits(held.exact) <= decimals)
        return CheckCompareValue(ValueText(edit, held), decimals, variable.TipoDado);
    // A held value finer than the variable is stored as the edit shows it
    // at the variable's decimals, so that the module checks the limit the
    // user sees.
    const std::optional<double> value = TryStrToFloat(held.exact);
    if (!value || decimals < 0)
        return CheckCompareValue("", decimals, variable.TipoDado);
    return CheckCompareValue(FormatFixed(*value, decimals), decimals, variable.TipoDado);
}

void TfrmCadAlarmeGprs::SetValuesVisible(bool first, bool second)
{
    edtValor1->setVisible(first);
    edtValor2->setVisible(second);
    lblAte->setVisible(second);
}
