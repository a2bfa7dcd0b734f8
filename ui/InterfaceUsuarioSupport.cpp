// The main window's provisional-password e-mail to the file's administrator
// and the hidden support prompt (Ctrl+Shift+F12), which docks the
// communication monitor or raises a test error for the crash reporter.
#include "ui/InterfaceUsuario.h"

#include "components/qvSendMail.h"
#include "core/Application.h"
#include "core/Geral.h"
#include "core/SkinMessage.h"
#include "core/UConfiguracao.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"
#include "platform/KeyState.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"
#include "platform/Secrets.h"
#include "platform/bsSkinData.h"
#include "ui/DadosConfigViewer.h"
#include "ui/TelaMonitor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>

#include <algorithm>
#include <string_view>

namespace {

// Hands every key pressed in a window of the program to the main window's
// shortcut handler before the focused control gets it. A key event reaches
// the application's filters once for its window, then again for each
// control it travels through; only the first is taken.
class TSupportShortcut : public QObject {
public:
    explicit TSupportShortcut(TForm1* window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }
    ~TSupportShortcut() override { qApp->removeEventFilter(this); }
    TSupportShortcut(const TSupportShortcut&) = delete;
    TSupportShortcut& operator=(const TSupportShortcut&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWindowType() || m_running)
            return false;
        // A held key repeats; the prompt it opened takes the repeats itself.
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.isAutoRepeat())
            return false;
        bool handled = false;
        m_running = true;
        const auto done = qScopeGuard([this] { m_running = false; });
        m_window->ApplicationShortCut(key, handled);
        return handled;
    }

private:
    TForm1* m_window;
    // While the handler runs (its prompt is open), no second one starts.
    bool m_running = false;
};

// The bar above the docked monitor: dragging it changes the monitor's
// height, as the skinned splitter of the pages does; it shows while the
// monitor shows.
class TMonitorSplitterBar : public QWidget {
public:
    TMonitorSplitterBar(QWidget* parent, const TbsSkinData* skin) : QWidget(parent)
    {
        setObjectName(QStringLiteral("MonitorSplitter"));
        setFixedHeight(10);
        setCursor(Qt::SizeVerCursor);
        setAutoFillBackground(true);
        setPalette((skin ? *skin : TbsSkinData::BuiltIn()).Palette("hsplitter"));
    }

    void SetControl(QWidget* control)
    {
        if (m_control)
            m_control->removeEventFilter(this);
        m_control = control;
        control->installEventFilter(this);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressY = event->globalPosition().y();
        m_startHeight = m_control ? m_control->height() : 0;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_control || !(event->buttons() & Qt::LeftButton))
            return;
        const int wanted = m_startHeight - static_cast<int>(event->globalPosition().y() - m_pressY);
        const int highest = std::max(kLowest, parentWidget()->height() - 100);
        m_control->setFixedHeight(std::clamp(wanted, kLowest, highest));
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_control && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            setVisible(event->type() == QEvent::Show);
        return QWidget::eventFilter(watched, event);
    }

private:
    static constexpr int kLowest = 40;
    QPointer<QWidget> m_control;
    double m_pressY = 0;
    int m_startHeight = 0;
};

// An address a server takes as the envelope sender: one "@" between a local
// part and a domain, and nothing a header or command would read otherwise.
bool IsMailAddress(std::string_view text)
{
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == text.size() || text.find('@', at + 1) != text.npos)
        return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte >= 0x7F || std::string_view("<>()[]\\,;:\"").find(c) != std::string_view::npos;
    });
}

// The text split at its line feeds, each piece a line of its own.
void AddLines(std::vector<std::string>& lines, const std::string& text)
{
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    lines.push_back(text.substr(from));
}

// The prompt's box, outside the skin, as the class library's plain boxes.
void ShowPlainMessage(const std::string& text)
{
    const TbsSkinMessage plain(nullptr);
    plain.MessageDlg(text, TApplication::Title(), mtCustom, {mbOK});
}

} // namespace

void TForm1::MailProvisionalPassword()
{
    if (!Config)
        return;
    const std::string caption = FromQString(windowTitle());
    const std::string administrator = Trim(DecryptStoredText(Config->AdmEmail));
    if (administrator.empty())
        return ShowError(Text("EMAIL_ADMIN_VAZIO"), caption);
    const TcfgEnvioEmail& mail = *Preferences->EnvioEmail;
    // The password never leaves over a connection without TLS: the mail
    // programs of the desktop give no such guarantee.
    if (mail.TipoEnvio != 0 || !mail.UsarSSL)
        return ShowError(Text("SENHA_SSL"), caption);

    // Servers refuse an envelope sender that is no address: the login's own
    // address when it is one, else the administrator's.
    const std::string sender = mail.RequerLogin && IsMailAddress(mail.Usuario) ? mail.Usuario : administrator;
    sendMail->SetFrom("TavrolViewer <" + sender + ">");
    sendMail->SetTo({administrator});
    sendMail->SetCC({});
    sendMail->SetBCC({});
    sendMail->SetAttachments({});
    sendMail->SetSubject(Text("SENHA_PROVISORIA"));
    std::vector<std::string> body = {Text("SUA_SENHA_PROVISORIA"), "", Config->GetTemporaryPassword(), ""};
    AddLines(body, Text("SENHA_VALIDADE"));
    body.emplace_back();
    sendMail->SetBody(body);
    TqvSMTPInfo& server = sendMail->SMTPInfo();
    server.Host = mail.ServidorSMTP;
    // A port out of range reaches the client as 0, which it refuses.
    server.Port = mail.PortaSMTP >= 1 && mail.PortaSMTP <= 65535 ? static_cast<std::uint16_t>(mail.PortaSMTP) : 0;
    server.NeedLogin = mail.RequerLogin;
    server.Username = mail.Usuario;
    server.Password = mail.Senha;
    server.UseTLS = true;
    sendMail->OnError = [this](TqvSendMail*, int code, const std::string& text) { sendMailError(code, text); };
    sendMail->OnSendFinished = [this](TqvSendMail*) { sendMailSendFinished(); };
    // The result comes back through the events; the window does not wait.
    sendMail->Send();
}

void TForm1::sendMailError(int errorCode, const std::string& errorText)
{
    SkinMessageBox().MessageDlg(MailErrorMessage(Text("MSG_COM_PROBLEMAS"), errorCode, errorText),
                                Text("TIT_MSG_ELETRONICA"), mtWarning, {mbOK});
}

void TForm1::sendMailSendFinished()
{
    SkinMessageBox().MessageDlg(Text("MSG_ENVIADA"), Text("TIT_MSG_ELETRONICA"), mtWarning, {mbOK});
}

void TForm1::InstallSupportShortcut()
{
    new TSupportShortcut(this);
}

void TForm1::ApplicationShortCut(const QKeyEvent& key, bool& handled)
{
    // The keys' states are read now, not from the event.
    if (key.key() == Qt::Key_F12 && CtrlKeyDown() && ShiftKeyDown())
        SupportPrompt();
    // The key goes on to its control.
    static_cast<void>(handled);
}

void TForm1::SupportPrompt()
{
    std::string typed;
    const TbsSkinInputDialog plain(nullptr);
    if (!plain.InputQuery("C\xF3" "digo para configura\xE7\xE3o", "Digite o c\xF3" "digo fornecido pela Quorvel:", typed))
        return;
    const int code = StrToIntDef(typed, 0);
    if (code == SupportMonitorCode()) {
        DockMonitor();
    } else if (code == SupportTestErrorCode()) {
        // Reaches the application's exception handling: the crash report.
        throw Exception("Teste de Erro!");
    } else {
        ShowPlainMessage("C\xF3" "digo Inv\xE1lido!");
    }
}

void TForm1::DockMonitor()
{
    if (!MonitorSplitter) {
        // The panel's row of pages and side buttons goes above a column
        // that takes the bar and the monitor at its bottom.
        QLayout* row = bsSkinPanel1->layout();
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (row) {
            auto* rowCopy = new QHBoxLayout;
            rowCopy->setContentsMargins(row->contentsMargins());
            rowCopy->setSpacing(row->spacing());
            auto* box = qobject_cast<QBoxLayout*>(row);
            for (int i = 0; row->count() > 0; ++i) {
                const int stretch = box ? box->stretch(0) : 0;
                rowCopy->addItem(row->takeAt(0));
                rowCopy->setStretch(i, stretch);
            }
            delete row;
            column->addLayout(rowCopy, 1);
        }
        bsSkinPanel1->setLayout(column);
        auto* bar = new TMonitorSplitterBar(bsSkinPanel1, dmGlobal ? dmGlobal->bsSkinData.get() : nullptr);
        column->addWidget(bar);
        MonitorSplitter = bar;
    }
    if (!frmTelaMonitor)
        frmTelaMonitor = new TfrmTelaMonitor(this);
    QWidget* panel = frmTelaMonitor->Panel1;
    auto* column = static_cast<QBoxLayout*>(bsSkinPanel1->layout());
    panel->setParent(bsSkinPanel1);
    column->removeWidget(panel);
    column->addWidget(panel);
    static_cast<TMonitorSplitterBar*>(MonitorSplitter)->SetControl(panel);
    panel->setFixedHeight(300);
    panel->show();
    MonitorSplitter->show();
    frmTelaMonitor->btnMonitor->setFocus();
}
