/*
 * Edits the viewer's preferences (sound alarm, mail sending, default plug-in) on three tabs and
 * works on copies throughout. SetData copies the caller's preferences into Snapshot and fills the
 * controls from it. On OK, BuildResult reads the controls into Result and sets Changed by
 * comparing Result with Snapshot, so Snapshot must stay as loaded until then. The constructor
 * builds the pages first, then fills the lists, then translates, because each step needs the
 * controls or texts of the one before. The tab in view is remembered between windows in
 * g_activePage.
 */
#include "ui/CfgViewer.h"

#include "components/qvSendMail.h"
#include "components/qvWavePlayer.h"
#include "core/Geral.h"
#include "core/Language.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinComboBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinGauge.h"
#include "platform/bsSkinGroupBox.h"
#include "platform/bsSkinNotebook.h"
#include "platform/bsSkinNumericEdit.h"
#include "platform/bsSkinOpenSoundDialog.h"
#include "platform/bsSkinPageControl.h"
#include "platform/bsSkinPanel.h"
#include "platform/bsSkinPasswordEdit.h"
#include "platform/bsSkinPopupMenu.h"
#include "platform/bsSkinSpeedButton.h"
#include "platform/bsSkinSpinEdit.h"
#include "ui/DadosConfigViewer.h"
#include "ui/FormControls.h"
#include "ui/Languages_viewer.h"
#include "ui/PluginManager.h"

#include <QButtonGroup>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

TfrmCfgViewer* frmCfgViewer = nullptr;

namespace {

// The tab page the last window of this run was closed on.
int g_activePage = 0;

TbsSkinGroupBox* MakeCheckGroup(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    // A group box with a check box in its caption: its controls are enabled
    // only while it is ticked.
    TbsSkinGroupBox* box = MakeGroupBox(parent, name, left, top, width, height);
    box->setCheckable(true);
    // setCheckable leaves a QGroupBox ticked, so the tick is taken off here to start with the
    // controls disabled.
    box->setChecked(false);
    return box;
}

} // namespace

TfrmCfgViewer::TfrmCfgViewer(QWidget* owner)
    : QDialog(owner),
      Snapshot(std::make_unique<TDadosConfigViewer>()),
      Result(std::make_unique<TDadosConfigViewer>()),
      TestPlayer(std::make_unique<TqvWavePlayer>())
{
    setObjectName(QStringLiteral("frmCfgViewer"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(446, 447);

    bsSkinPageControl1 = new TbsSkinPageControl(this);
    bsSkinPageControl1->setObjectName(QStringLiteral("bsSkinPageControl1"));
    bsSkinPageControl1->setGeometry(0, 0, 446, 407);
    bsSkinTabSheet1 = new TbsSkinTabSheet;
    bsSkinTabSheet1->setObjectName(QStringLiteral("bsSkinTabSheet1"));
    bsSkinTabSheet2 = new TbsSkinTabSheet;
    bsSkinTabSheet2->setObjectName(QStringLiteral("bsSkinTabSheet2"));
    tsPlugins = new TbsSkinTabSheet;
    tsPlugins->setObjectName(QStringLiteral("tsPlugins"));
    bsSkinPageControl1->addTab(bsSkinTabSheet1, QString());
    bsSkinPageControl1->addTab(bsSkinTabSheet2, QString());
    bsSkinPageControl1->addTab(tsPlugins, QStringLiteral("Plugins"));

    bsSkinPanel1 = new TbsSkinPanel(this);
    bsSkinPanel1->setObjectName(QStringLiteral("bsSkinPanel1"));
    bsSkinPanel1->setGeometry(0, 407, 446, 40);
    btnOK = MakeButton(bsSkinPanel1, "btnOK", 276, 8);
    btnOK->setDefault(true);
    btnCancel = MakeButton(bsSkinPanel1, "btnCancel", 362, 8);

    openArqAudio = new TbsSkinOpenSoundDialog(this);
    openArqAudio->setObjectName(QStringLiteral("openArqAudio"));
    mnServidores = new TbsSkinPopupMenu(this);
    mnServidores->setObjectName(QStringLiteral("mnServidores"));
    sendMail = new TqvSendMail(this);
    sendMail->setObjectName(QStringLiteral("sendMail"));

    // The pages come before everything below, which fills, translates and measures their controls.
    BuildSoundPage();
    BuildMailPage();
    BuildPluginsPage();

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

    m_language = std::make_unique<Language>(CfgViewerTable, CfgViewerTableRows, CurrentLanguageNumber());
    LoadPresets();
    ListMapiClients();
    FillPluginTable();

    ApplyFormLanguage(*m_language, m_shownLanguage, CurrentLanguageNumber(), this, true, true);
    // Texts the form translation does not reach by name.
    btnTestarSom->setText(ToQString(m_language->Text("TESTAR")));
    // The sound dialog keeps its title and filter in plain members, so they are set by hand from
    // the same language table.
    openArqAudio->Title = m_language->Text("OPEN_AUDIO_TITLE");
    openArqAudio->Filter = m_language->Text("FILTRO_AUDIO");
    // Only the text of entry 0 is replaced, so the entry must be there already; this therefore
    // stands after ListMapiClients.
    cmbMapiClient->setItemText(0, ToQString(m_language->Text("Usar_padrao_do_Windows")));
    // Measures the translated caption, so it has to run after ApplyFormLanguage.
    PlaceIntervalControls();
    WrapCaption(ckEnviaSMTP);
    WrapCaption(ckEnviaOutlook);
    FillGrid();

    // The clamp keeps the remembered index within the tabs: with three tabs it allows 0 to 2, and
    // a stored -1, Qt's value for no current tab, becomes 0.
    bsSkinPageControl1->setCurrentIndex(std::clamp(g_activePage, 0, bsSkinPageControl1->count() - 1));

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmCfgViewer::~TfrmCfgViewer()
{
    // Read here while the page control still exists; the QWidget destructor deletes the child
    // controls after this body has run.
    g_activePage = bsSkinPageControl1->currentIndex();
    StopSoundTest();
    ClosePluginTable();
    if (frmCfgViewer == this)
        frmCfgViewer = nullptr;
}

void TfrmCfgViewer::BuildSoundPage()
{
    cbEmitirSom = MakeCheckGroup(bsSkinTabSheet1, "cbEmitirSom", 10, 10, 420, 150);
    edArqAudio = MakeEdit(this, cbEmitirSom, "edArqAudio", 12, 28, 340, 0);
    // The user cannot type here, so the name changes only through code such as SetData and
    // BuildResult.
    edArqAudio->setReadOnly(true);
    btnAbrirArqAudio = new TbsSkinSpeedButton(cbEmitirSom);
    btnAbrirArqAudio->setObjectName(QStringLiteral("btnAbrirArqAudio"));
    btnAbrirArqAudio->setText(QStringLiteral("..."));
    btnAbrirArqAudio->setGeometry(356, 27, 24, 23);
    btnTestarSom = MakeButton(cbEmitirSom, "btnTestarSom", 12, 60);
    lblTempoArq = MakeLabel(cbEmitirSom, "lblTempoArq", 180, 64, 200);
    lblTempoArq->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label6 = MakeLabel(cbEmitirSom, "Label6", 12, 104, 180);
    edIntervaloSom = MakeSpin(cbEmitirSom, "edIntervaloSom", 130, 101, 60, 0, 1000, 1);
    Label3 = MakeLabel(cbEmitirSom, "Label3", 200, 104, 120);

    connect(btnAbrirArqAudio, &QToolButton::clicked, this, [this] { btnAbrirArqAudioClick(); });
    connect(btnTestarSom, &QPushButton::clicked, this, [this] { btnTestarSomClick(); });
    // Passes a changed interval straight to the player, whether the user changed it or SetData
    // did.
    connect(edIntervaloSom, &QSpinBox::valueChanged, this, [this](int value) { TestPlayer->SetPause(value); });
    // Toggling by code fires this too, so setChecked in SetData also reaches EmitirSomToggled when
    // the tick changes.
    connect(cbEmitirSom, &QGroupBox::toggled, this, [this](bool on) { EmitirSomToggled(on); });
}

void TfrmCfgViewer::BuildMailPage()
{
    ckEnviaSMTP = MakeCheck(this, bsSkinTabSheet2, "ckEnviaSMTP", 10, 8, 420, 34);
    ckEnviaOutlook = MakeCheck(this, bsSkinTabSheet2, "ckEnviaOutlook", 10, 44, 420, 34);
    // One radio group: exactly one of the two is ticked.
    auto* kind = new QButtonGroup(this);
    kind->setExclusive(true);
    kind->addButton(ckEnviaSMTP, 0);
    kind->addButton(ckEnviaOutlook, 1);
    ntbConfigSMTP = MakeNotebook(bsSkinTabSheet2, "ntbConfigSMTP", 10, 82, 420, 290, 2);
    QWidget* smtp = ntbConfigSMTP->widget(0);
    QWidget* mapi = ntbConfigSMTP->widget(1);

    Label2 = MakeLabel(smtp, "Label2", 4, 0, 400);
    edNome = MakeEdit(this, smtp, "edNome", 4, 16, 410, 34);
    Label4 = MakeLabel(smtp, "Label4", 4, 42, 400);
    edEndereco = MakeEdit(this, smtp, "edEndereco", 4, 58, 410, 127);
    Label5 = MakeLabel(smtp, "Label5", 4, 84, 300);
    edSmtpServer = MakeEdit(this, smtp, "edSmtpServer", 4, 100, 320, 127);
    m_presetsButton = edSmtpServer->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_presetsButton->setObjectName(QStringLiteral("edSmtpServerButton"));
    Label7 = MakeLabel(smtp, "Label7", 334, 84, 80);
    edSmtpPort = new TbsSkinNumericEdit(smtp);
    edSmtpPort->setObjectName(QStringLiteral("edSmtpPort"));
    edSmtpPort->setGeometry(334, 100, 80, 21);
    edSmtpPort->SetDecimals(0);
    // Five places let numbers up to 99999 be typed; BuildResult brings the value into the port
    // range.
    edSmtpPort->SetMaxLength(5);
    edSmtpPort->SetValue(25);
    cbAutenticacao = MakeCheckGroup(smtp, "cbAutenticacao", 4, 130, 410, 110);
    Label8 = MakeLabel(cbAutenticacao, "Label8", 10, 24, 190);
    edUsuario = MakeEdit(this, cbAutenticacao, "edUsuario", 10, 40, 190, 49);
    Label9 = MakeLabel(cbAutenticacao, "Label9", 210, 24, 190);
    edSenha = MakePasswordEdit(cbAutenticacao, "edSenha", 210, 40, 190, 63);
    ckUseSSL = MakeCheck(this, cbAutenticacao, "ckUseSSL", 10, 72, 390, 20);
    btnTestarEmail = MakeButton(smtp, "btnTestarEmail", 339, 250);
    gaugeTestarEmail = new TbsSkinAnimateGauge(smtp);
    gaugeTestarEmail->setObjectName(QStringLiteral("gaugeTestarEmail"));
    gaugeTestarEmail->setGeometry(4, 254, 320, 16);
    gaugeTestarEmail->setVisible(false);

    Label1 = MakeLabel(mapi, "Label1", 4, 0, 400);
    cmbMapiClient = MakeComboBox(mapi, "cmbMapiClient", 4, 16, 410);

    // Ticked before the handlers below are connected, so this first tick turns no page.
    ckEnviaSMTP->SetChecked(true);
    // A switch between the two buttons fires toggled on both, once with false and once with true.
    // Only the button that came on turns the page, so the order of the two signals does not
    // matter.
    connect(ckEnviaSMTP, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            ntbConfigSMTP->setCurrentIndex(0);
    });
    connect(ckEnviaOutlook, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            ntbConfigSMTP->setCurrentIndex(1);
    });
    connect(m_presetsButton, &QAction::triggered, this, [this] {
        // At the edit's upper right corner.
        const QPoint corner = edSmtpServer->mapToGlobal(QPoint(edSmtpServer->width(), 0));
        mnServidores->Popup(corner.x(), corner.y());
    });
    connect(btnTestarEmail, &QPushButton::clicked, this, [this] { btnTestarEmailClick(); });
    // Entry 1 cannot stay selected: picking it jumps back to entry 0. The nested signal carries
    // index 0 and stops there. SetData depends on the same layout when it accepts only entries
    // above 1.
    connect(cmbMapiClient, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index == 1)
            cmbMapiClient->setCurrentIndex(0);
    });
}

void TfrmCfgViewer::BuildPluginsPage()
{
    lblPluginPadrao = MakeLabel(tsPlugins, "lblPluginPadrao", 10, 12, 120);
    cmbPadrao = MakeComboBox(tsPlugins, "cmbPadrao", 130, 8, 300);
    bsSkinDBCtrlGrid1 = new QScrollArea(tsPlugins);
    bsSkinDBCtrlGrid1->setObjectName(QStringLiteral("bsSkinDBCtrlGrid1"));
    bsSkinDBCtrlGrid1->setGeometry(10, 40, 420, 330);
    // The content widget keeps its own size instead of being stretched to the view, so a content
    // taller than the area scrolls.
    bsSkinDBCtrlGrid1->setWidgetResizable(false);
    bsSkinDBCtrlGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TfrmCfgViewer::PlaceIntervalControls()
{
    // After translation: the edit 8 pixels right of its caption, the unit 8
    // pixels right of the edit.
    const int captionWidth = Label6->fontMetrics().horizontalAdvance(Label6->text());
    // The label was made with a fixed width of 180, which would otherwise reach under the moved
    // edit.
    Label6->resize(captionWidth, Label6->height());
    edIntervaloSom->move(Label6->x() + captionWidth + 8, edIntervaloSom->y());
    Label3->move(edIntervaloSom->x() + edIntervaloSom->width() + 8, Label3->y());
}

// Writes the seconds into the zeros of pattern, from the right. Pattern "000 s" with 12.6 rounds
// to 13 and gives "013 s"; pattern "0 s" with 125 places the 5 and puts the remaining "12" in
// front, giving "125 s". A pattern without a zero comes back unchanged.
std::string TfrmCfgViewer::FormatDuration(const std::string& pattern, double seconds)
{
    // Negative input counts as 0, and so does NaN, because std::max returns its first argument
    // when the comparison is false.
    const long long whole = std::llround(std::max(0.0, seconds));
    std::string digits = std::to_string(whole);
    std::string text = pattern;
    std::size_t first = std::string::npos;
    // Testing i before decrementing it lets the unsigned index reach 0 without wrapping inside the
    // loop.
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] != '0')
            continue;
        // Updated even when no digits are left, so it ends at the leftmost zero, where surplus
        // digits would go. Places without a digit keep their 0 as padding.
        first = i;
        if (!digits.empty()) {
            text[i] = digits.back();
            digits.pop_back();
        }
    }
    // Digits beyond the pattern's places stand before its first place.
    if (first != std::string::npos && !digits.empty())
        text.insert(first, digits);
    return text;
}

void TfrmCfgViewer::ShowDuration()
{
    // The key is spelt with byte escapes, so the lookup does not depend on the encoding of the
    // source file. Changing these bytes would break the match with the table.
    lblTempoArq->setText(ToQString(FormatDuration(m_language->Text("DURA\xC7\xC3O"), SoundDuration)));
}

// Fills every page from a copy, so the caller's object is neither kept nor changed. It needs the
// lists the constructor filled, since the mail client and the plug-in are looked up by their text.
void TfrmCfgViewer::SetData(const TDadosConfigViewer& preferences)
{
    Snapshot->Assign(preferences);
    const TcfgAlarmeSonoro& sound = *Snapshot->Sonoro;
    // If this changes the tick, EmitirSomToggled runs at once, before the file name and duration
    // below have been set.
    cbEmitirSom->setChecked(sound.EmitirSom);
    edIntervaloSom->SetValue(sound.TempoEmitirNovamente);
    edArqAudio->SetText(sound.NomeArquivo);
    SoundDuration = sound.TempoDuracaoArq;
    if (sound.ArqAudio->Size() > 0) {
        TestPlayer->LoadFromStream(sound.ArqAudio.get());
        // Loading reads through the stream, so it is rewound for the next reader.
        sound.ArqAudio->SetPosition(0);
    }
    // Without a file name there is no duration to show, and the label keeps its text.
    if (!edArqAudio->text().isEmpty())
        ShowDuration();

    const TcfgEnvioEmail& mail = *Snapshot->EnvioEmail;
    // In an exclusive group the ticked button cannot be unticked directly. For TipoEnvio 1 this
    // call changes nothing, and the next one ticks ckEnviaOutlook, which unticks ckEnviaSMTP. A
    // value other than 0 or 1 leaves the current choice standing.
    ckEnviaSMTP->SetChecked(mail.TipoEnvio == 0);
    ckEnviaOutlook->SetChecked(mail.TipoEnvio == 1);
    edNome->SetText(mail.RemetenteNome);
    edEndereco->SetText(mail.RemetenteEmail);
    edSmtpServer->SetText(mail.ServidorSMTP);
    edSmtpPort->SetValue(mail.PortaSMTP);
    cbAutenticacao->setChecked(mail.RequerLogin);
    edUsuario->SetText(mail.Usuario);
    edSenha->SetText(mail.Senha);
    ckUseSSL->SetChecked(mail.UsarSSL);

    // The default for an empty ClienteMAPI, and what remains selected when the stored client is
    // not in the list.
    cmbMapiClient->setCurrentIndex(0);
    if (!mail.ClienteMAPI.empty()) {
        const int entry = cmbMapiClient->findText(ToQString(mail.ClienteMAPI), Qt::MatchExactly | Qt::MatchCaseSensitive);
        // findText gives -1 for no match, and 0 and 1 are the fixed entries, so only a higher
        // index is a real client.
        if (entry > 1) {
            cmbMapiClient->setCurrentIndex(entry);
        } else {
            std::string text = m_language->Text("MSG_MAPI_CLIENT_NOT_FOUND");
            // The name is put in by replacing the marker, not through a format function, so
            // percent signs in it have no effect. A translation without the marker is shown as it
            // is.
            const std::size_t place = text.find("%s");
            if (place != std::string::npos)
                text.replace(place, 2, mail.ClienteMAPI);
            Warn(text, "MAPI Client");
        }
    }

    // A null PluginManager gives an empty name, which leaves the box without a selection, as does
    // a name that is not listed. BuildResult turns that -1 back into an empty id.
    const std::string name = PluginManager ? PluginManager->NameOfId(Snapshot->PluginSMS->PluginPadrao) : std::string();
    cmbPadrao->setCurrentIndex(name.empty() ? -1 : cmbPadrao->findText(ToQString(name), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The fixed false lets a caller warn and fail in one statement; the calls in SetData and
// btnOKClick ignore it.
bool TfrmCfgViewer::Warn(const std::string& text, const std::string& title)
{
    SkinMessageBox().MessageDlg(text, title, mtWarning, {mbOK});
    return false;
}

void TfrmCfgViewer::btnOKClick()
{
    // Catches a ticked alarm without a file before BuildResult starts to write into Result.
    if (cbEmitirSom->isChecked() && Trim(edArqAudio->Text()).empty()) {
        Warn(m_language->Text("MSG_SEM_ARQ_AUDIO"), FromQString(windowTitle()));
        return;
    }
    // Fails when the chosen sound file cannot be opened or read. The window then stays open for
    // another choice.
    if (!BuildResult()) {
        Warn(m_language->Text("MSG_SEM_ARQ_AUDIO"), FromQString(windowTitle()));
        return;
    }
    // Reached only once the result is complete, so a refused OK does not interrupt a running sound
    // test.
    StopSoundTest();
    done(mrOk);
}

// Returning false leaves Result half written and Changed at its old value, so both count only
// after a return of true.
bool TfrmCfgViewer::BuildResult()
{
    TcfgAlarmeSonoro& sound = *Result->Sonoro;
    sound.EmitirSom = cbEmitirSom->isChecked();
    sound.TempoEmitirNovamente = edIntervaloSom->Value();
    sound.TempoDuracaoArq = SoundDuration;
    // An alarm that is off keeps no file: the emptied name goes into Result, and if Snapshot had a
    // name the two differ and no bytes are written.
    if (!sound.EmitirSom)
        edArqAudio->clear();
    sound.NomeArquivo = edArqAudio->Text();
    sound.ArqAudio->Clear();
    // A changed name means the bytes must come from disk. An unchanged one reuses the bytes held
    // in Snapshot, so the original file need not exist any more.
    if (sound.NomeArquivo != Snapshot->Sonoro->NomeArquivo) {
        if (!sound.NomeArquivo.empty()) {
            // The file chosen in this window; it may have gone since.
            QFile file(ToQString(SoundPath));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QByteArray bytes = file.readAll();
            // readAll may return partial or empty data on an error without saying so; only error()
            // tells a failed read from a short file.
            if (file.error() != QFileDevice::NoError)
                return false;
            sound.ArqAudio->Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        }
    } else if (Snapshot->Sonoro->ArqAudio->Size() > 0) {
        const std::string bytes = Snapshot->Sonoro->ArqAudio->Bytes();
        sound.ArqAudio->Write(bytes.data(), bytes.size());
    }
    // Writing leaves the position at the end, so it is set back for whoever reads the stream next.
    sound.ArqAudio->SetPosition(0);

    TcfgEnvioEmail& mail = *Result->EnvioEmail;
    mail.TipoEnvio = ckEnviaSMTP->Checked() ? 0 : 1;
    mail.RemetenteNome = edNome->Text();
    mail.RemetenteEmail = edEndereco->Text();
    mail.ServidorSMTP = edSmtpServer->Text();
    // Limits the number before the cast to an integer: an entry of 0 becomes 1 and 99999 becomes
    // 65535.
    mail.PortaSMTP = static_cast<std::int32_t>(std::clamp(edSmtpPort->Value(), 1.0, 65535.0));
    mail.RequerLogin = cbAutenticacao->isChecked();
    mail.Usuario = edUsuario->Text();
    mail.Senha = edSenha->Text();
    mail.UsarSSL = ckUseSSL->Checked();
    // Entry 0 is stored as an empty name, which SetData shows as entry 0 again; its translated
    // text never gets into the preferences.
    mail.ClienteMAPI = cmbMapiClient->currentIndex() > 0 ? FromQString(cmbMapiClient->currentText()) : std::string();

    Result->PluginSMS->PluginPadrao = cmbPadrao->currentIndex() >= 0 && PluginManager
                                          ? PluginManager->IdOfName(FromQString(cmbPadrao->currentText()))
                                          : std::string();
    // Compares contents, so a value changed and then set back counts as unchanged. It must come
    // last, when Result is complete.
    Changed = !Result->Equals(*Snapshot);
    return true;
}

// Runs from reject, to which the button is connected, so each way of cancelling clears Changed and
// stops the sound test.
void TfrmCfgViewer::btnCancelClick()
{
    Changed = false;
    StopSoundTest();
}

// QDialog calls this for Escape and for closing the window too. The cleanup comes before done,
// which ends exec with mrCancel.
void TfrmCfgViewer::reject()
{
    btnCancelClick();
    done(mrCancel);
}
