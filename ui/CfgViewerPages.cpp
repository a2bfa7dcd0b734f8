// The preferences window's pages at work: the sound test, the SMTP presets
// and test message, the mail programs, and the plug-in table behind the grid.
#include "ui/CfgViewer.h"

#include "components/qvManipulaMAPI.h"
#include "components/qvSendMail.h"
#include "components/qvWavePlayer.h"
#include "core/Geral.h"
#include "core/Language.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "core/qvSqliteApi.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"
#include "platform/Stream.h"
#include "platform/Win1252.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinComboBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinGauge.h"
#include "platform/bsSkinGroupBox.h"
#include "platform/bsSkinNumericEdit.h"
#include "platform/bsSkinOpenSoundDialog.h"
#include "platform/bsSkinPasswordEdit.h"
#include "platform/bsSkinPopupMenu.h"
#include "platform/bsSkinSpinEdit.h"
#include "ui/FormControls.h"
#include "ui/PluginManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

#include <cstdio>
#include <optional>

namespace {

// The plug-in table of the window that is open (one at a time): an
// in-memory database on the program's engine and the table FILES on it.
// Both live from the window's construction to its end.
std::unique_ptr<TqvSqliteServer> g_pluginDatabase;
std::unique_ptr<TqvSqliteQuery> g_pluginTable;

// The integer of an INI value as the class library reads it: a decimal
// number, else the default.
std::int32_t IniInteger(const std::string& text, std::int32_t fallback)
{
    return StrToIntDef(text, fallback);
}

// A boolean of an INI value: a non-zero integer; the default when no number.
bool IniBool(const std::string& text, bool fallback)
{
    return IniInteger(text, fallback ? 1 : 0) != 0;
}

// The bytes of an INI value written as hex text; none at the first pair
// that is no hex number.
QByteArray IniBytes(const std::string& text)
{
    QByteArray bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bool ok = false;
        const int value = QByteArray(text.data() + i, 2).toInt(&ok, 16);
        if (!ok)
            break;
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;

    // The value of a key, matched without regard to case; empty when absent.
    std::string Value(const std::string& key) const
    {
        for (const auto& [name, value] : values)
            if (AnsiSameText(name, key))
                return value;
        return {};
    }
};

// The sections of an INI file in file order; none when it cannot be read.
std::vector<IniSection> ReadIniFile(const std::string& path)
{
    std::vector<IniSection> sections;
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly))
        return sections;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        const std::string line = Trim(std::string(raw.constData(), static_cast<std::size_t>(raw.size())));
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            sections.push_back({Trim(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || sections.empty())
            continue;
        sections.back().values.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    return sections;
}

TMemoryStream TextStream(const std::string& text)
{
    return TMemoryStream(text);
}

} // namespace

std::string TfrmCfgViewer::PresetsFileName()
{
    const std::string folder =
        PresetsFolder.empty() ? FromQString(QCoreApplication::applicationDirPath()) : PresetsFolder;
    return AddTrailingBackslash(folder) + "smtpserver.cfg";
}

void TfrmCfgViewer::LoadPresets()
{
    for (const IniSection& section : ReadIniFile(PresetsFileName())) {
        Preset preset;
        preset.name = section.name;
        preset.host = section.Value("host");
        preset.port = IniInteger(section.Value("port"), 25);
        preset.authenticate = IniBool(section.Value("autenticate"), false);
        preset.user = section.Value("username");
        preset.password = section.Value("paswword");
        preset.ssl = IniBool(section.Value("ssl"), false);
        QAction* item = mnServidores->AddItem(preset.name);
        QPixmap icon;
        if (icon.loadFromData(IniBytes(section.Value("icon")), "BMP")) {
            icon.setMask(icon.createMaskFromColor(QColor(0, 128, 0)));
            item->setIcon(QIcon(icon));
        }
        const int index = static_cast<int>(m_presets.size());
        connect(item, &QAction::triggered, this, [this, index] { ApplyPreset(index); });
        m_presets.push_back(std::move(preset));
    }
}

void TfrmCfgViewer::ApplyPreset(int index)
{
    const Preset& preset = m_presets[static_cast<std::size_t>(index)];
    edSmtpServer->SetText(preset.host);
    edSmtpPort->SetValue(preset.port);
    cbAutenticacao->setChecked(preset.authenticate);
    edUsuario->SetText(preset.user);
    edSenha->SetText(preset.password);
    ckUseSSL->SetChecked(preset.ssl);
}

void TfrmCfgViewer::ListMapiClients()
{
    cmbMapiClient->addItem(QString());
    cmbMapiClient->addItem(QString());
    const TJclSimpleMapi mapi;
    for (int i = 0; i < mapi.ClientCount() && i < 10; ++i) {
        TJclMapiClient client;
        GetClient(mapi, client, i);
        if (client.Valid)
            cmbMapiClient->addItem(ToQString(client.ClientName));
    }
    cmbMapiClient->setCurrentIndex(0);
}

void TfrmCfgViewer::ClosePluginTable()
{
    g_pluginTable.reset();
    g_pluginDatabase.reset();
}

void TfrmCfgViewer::FillPluginTable()
{
    ClosePluginTable();
    // The engine need not be there: the grid then stays empty.
    try {
        g_pluginDatabase = std::make_unique<TqvSqliteServer>("", kEngineLibraryName);
    } catch (const Exception&) {
        g_pluginDatabase.reset();
    }
    if (g_pluginDatabase && g_pluginDatabase->Connect(":memory:")) {
        g_pluginTable = std::make_unique<TqvSqliteQuery>(*g_pluginDatabase);
        if (!g_pluginTable->Execute("CREATE TABLE FILES (nome varchar(70), descricao varchar(70), versao varchar(15), "
                                    "haveConfig Boolean, icon BLOB)"))
            g_pluginTable.reset();
    }
    if (!PluginManager)
        return;
    // Parameters arrive as bytes; the texts are stored as texts.
    const std::string texts = "CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS TEXT)";
    for (const auto& plugin : PluginManager->Plugins) {
        cmbPadrao->addItem(ToQString(plugin->Name));
        if (!g_pluginTable)
            continue;
        TMemoryStream name = TextStream(plugin->Name);
        TMemoryStream description = TextStream(plugin->Description);
        TMemoryStream version = TextStream(plugin->Version);
        const std::string haveConfig = plugin->HasConfig() ? "1" : "0";
        bool inserted = false;
        if (plugin->HasIcon() && plugin->Icon) {
            const TqvSqliteQuery::Params params = {plugin->Icon.get(), &name, &description, &version};
            inserted = g_pluginTable->Execute(
                "INSERT INTO FILES (icon, nome, descricao, versao, haveConfig) VALUES (?, " + texts + ", " + haveConfig + ")",
                &params);
        } else {
            const TqvSqliteQuery::Params params = {&name, &description, &version};
            inserted = g_pluginTable->Execute(
                "INSERT INTO FILES (nome, descricao, versao, haveConfig) VALUES (" + texts + ", " + haveConfig + ")", &params);
        }
        if (!inserted)
            break;
    }
}

void TfrmCfgViewer::FillGrid()
{
    // One panel per row of the table, in its order.
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("bsSkinDBCtrlGrid1Rows"));
    constexpr int kRowHeight = 84;
    const int width = bsSkinDBCtrlGrid1->width() - 20;
    int row = 0;
    if (g_pluginTable && g_pluginTable->Execute("SELECT nome, descricao, versao, haveConfig, icon FROM FILES ORDER BY rowid")) {
        for (; !g_pluginTable->Eof(); g_pluginTable->Next(), ++row) {
            auto* panel = new QFrame(rows);
            panel->setObjectName(QStringLiteral("bsSkinDBCtrlGrid1Panel"));
            panel->setFrameShape(QFrame::StyledPanel);
            panel->setGeometry(0, row * kRowHeight, width, kRowHeight - 4);
            auto* image = new QLabel(panel);
            image->setObjectName(QStringLiteral("bsSkinDBImage1"));
            image->setGeometry(8, 8, 64, 64);
            TMemoryStream icon;
            g_pluginTable->FieldToStream("icon", icon);
            QPixmap pixmap;
            if (icon.Size() > 0 && pixmap.loadFromData(QByteArray::fromStdString(icon.Bytes()), "BMP"))
                image->setPixmap(pixmap.scaled(64, 64, Qt::KeepAspectRatio));
            auto* name = new QLabel(panel);
            name->setObjectName(QStringLiteral("dbName"));
            name->setTextFormat(Qt::PlainText);
            name->setGeometry(80, 6, width - 180, 18);
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            name->setText(ToQString(g_pluginTable->FieldAsString("nome")));
            auto* description = new QLabel(panel);
            description->setObjectName(QStringLiteral("dbDesc"));
            description->setTextFormat(Qt::PlainText);
            description->setWordWrap(true);
            description->setGeometry(80, 24, width - 90, 32);
            description->setText(ToQString(g_pluginTable->FieldAsString("descricao")));
            auto* versionLabel = new QLabel(panel);
            versionLabel->setObjectName(QStringLiteral("lblVersao"));
            versionLabel->setTextFormat(Qt::PlainText);
            versionLabel->setGeometry(80, 58, 60, 16);
            versionLabel->setText(ToQString(m_language->Text("lblVers\xE3o")));
            auto* version = new QLabel(panel);
            version->setObjectName(QStringLiteral("dbVersao"));
            version->setTextFormat(Qt::PlainText);
            version->setGeometry(142, 58, 80, 16);
            version->setText(ToQString(g_pluginTable->FieldAsString("versao")));
            auto* config = new TbsSkinButton(panel);
            config->setObjectName(QStringLiteral("btnConfig"));
            config->setAutoDefault(false);
            config->setText(ToQString(m_language->Text("btnConfig")));
            config->setGeometry(width - 96, 6, 90, 25);
            FitButtonToCaption(config);
            config->setVisible(g_pluginTable->FieldAsString("haveConfig") == "1");
            connect(config, &QPushButton::clicked, this, [this, row] { btnConfigClick(row); });
            m_gridPanels.push_back(panel);
        }
    }
    rows->resize(width, std::max(1, row) * kRowHeight);
    bsSkinDBCtrlGrid1->setWidget(rows);
}

std::vector<std::string> TfrmCfgViewer::GridNames() const
{
    std::vector<std::string> names;
    for (QWidget* panel : m_gridPanels)
        names.push_back(FromQString(panel->findChild<QLabel*>(QStringLiteral("dbName"))->text()));
    return names;
}

void TfrmCfgViewer::btnConfigClick(int row)
{
    if (row < 0 || row >= static_cast<int>(m_gridPanels.size()) || !PluginManager)
        return;
    const std::string name = GridNames()[static_cast<std::size_t>(row)];
    // Not found or not loading: nothing happens.
    if (TPluginSMS* plugin = PluginManager->FindByName(name))
        PluginManager->ConfigurePlugin(plugin, SettingsStore);
}

void TfrmCfgViewer::StopSoundTest()
{
    TestPlayer->SetActive(false);
    btnTestarSom->setText(ToQString(m_language ? m_language->Text("TESTAR") : std::string()));
}

void TfrmCfgViewer::EmitirSomToggled(bool on)
{
    if (on)
        return;
    edArqAudio->clear();
    StopSoundTest();
}

void TfrmCfgViewer::btnAbrirArqAudioClick()
{
    StopSoundTest();
    if (!openArqAudio->Execute(this))
        return;
    try {
        TestPlayer->LoadFromFile(openArqAudio->FileName);
    } catch (const Exception&) {
        return; // unreadable: not taken
    }
    if (!TestPlayer->IsValidWave())
        return;
    SoundPath = openArqAudio->FileName;
    SoundDuration = TestPlayer->GetDuration();
    TestPlayer->SetPause(edIntervaloSom->Value());
    edArqAudio->SetText(FromQString(QFileInfo(ToQString(SoundPath)).fileName()));
    ShowDuration();
}

void TfrmCfgViewer::btnTestarSomClick()
{
    if (TestPlayer->Active() || btnTestarSom->text() == ToQString(m_language->Text("PARAR"))) {
        StopSoundTest();
        return;
    }
    if (cbEmitirSom->isChecked() && Trim(edArqAudio->Text()).empty())
        return;
    btnTestarSom->setText(ToQString(m_language->Text("PARAR")));
    TestPlayer->SetPause(edIntervaloSom->Value());
    TestPlayer->SetActive(true);
}

void TfrmCfgViewer::btnTestarEmailClick()
{
    const std::string caption = FromQString(windowTitle());
    if (Trim(edNome->Text()).empty())
        return void(Warn(m_language->Text("REMETENTE_NAO_CONFIG"), caption));
    if (Trim(edEndereco->Text()).empty())
        return void(Warn(m_language->Text("END_REM_NAO_CONFIG"), caption));
    if (Trim(edSmtpServer->Text()).empty())
        return void(Warn(m_language->Text("SMT_NAO_CONFIG"), caption));
    if (cbAutenticacao->isChecked()) {
        if (Trim(edUsuario->Text()).empty())
            return void(Warn(m_language->Text("USUARIO_NAO_CONFIG"), caption));
        if (Trim(edSenha->Text()).empty())
            return void(Warn(m_language->Text("SENHA_NAO_CONFIG"), caption));
    }
    std::string recipient = LastRecipient;
    const TbsSkinInputDialog unskinned(nullptr);
    const TbsSkinInputDialog& input = dmGlobal && dmGlobal->SkinQueryInput ? *dmGlobal->SkinQueryInput : unskinned;
    if (!input.InputQuery(m_language->Text("DESTINATARIO_CAPTION"), m_language->Text("DESTINATARIO_MSG"), recipient))
        return;
    LastRecipient = recipient;

    sendMail->SetFrom("\"" + edNome->Text() + "\" <" + edEndereco->Text() + ">");
    sendMail->SetTo({recipient});
    sendMail->SetSubject(m_language->Text("EMAIL_TESTE"));
    sendMail->SetBody({m_language->Text("EMAIL_TESTE"), ""});
    TqvSMTPInfo& server = sendMail->SMTPInfo();
    server.Host = edSmtpServer->Text();
    server.Port = static_cast<std::uint16_t>(std::clamp(edSmtpPort->Value(), 1.0, 65535.0));
    server.NeedLogin = cbAutenticacao->isChecked();
    server.Username = edUsuario->Text();
    server.Password = edSenha->Text();
    server.UseTLS = ckUseSSL->Checked();
    sendMail->OnError = [this](TqvSendMail*, int code, const std::string& text) { SendMailError(code, text); };
    sendMail->OnSendFinished = [this](TqvSendMail*) { SendMailFinished(); };
    // The exchange runs on the event loop; the window stays usable.
    SetSending(true);
    sendMail->Send();
}

void TfrmCfgViewer::SetSending(bool sending)
{
    btnTestarEmail->setEnabled(!sending);
    gaugeTestarEmail->setVisible(sending);
    gaugeTestarEmail->SetActive(sending);
}

void TfrmCfgViewer::SendMailError(int errorCode, const std::string& errorText)
{
    SetSending(false);
    Warn(MailErrorMessage(m_language->Text("MSG_COM_PROBLEMAS"), errorCode, errorText),
         m_language->Text("TIT_MSG_ELETRONICA"));
}

void TfrmCfgViewer::SendMailFinished()
{
    SetSending(false);
    Warn(m_language->Text("MSG_ENVIADA"), m_language->Text("TIT_MSG_ELETRONICA"));
}
