/*
 * Runs one SMTP exchange as a chain of callbacks. Send builds a new client from the sender's
 * fields and starts connecting; from then on the completion of one request makes SmtpRequestDone
 * issue the next, until QUIT is answered or an error breaks the chain. Meanwhile the client pulls
 * the body line by line through SmtpGetData. The callbacks share m_client and m_ehloCount, and
 * since an event handler may replace the client or free the sender, SmtpRequestDone checks both
 * again after the events it raises before touching them.
 */
#include "components/qvSendMail.h"

#include "platform/Component.h"

#include <QPointer>

#include <cstdio>

// Copies all settings when the source is of this same class; a source of another type, or a null
// one, fails the cast and is left to TPersistent.
void TqvSMTPInfo::Assign(const TPersistent* source)
{
    if (const auto* info = dynamic_cast<const TqvSMTPInfo*>(source)) {
        *this = *info;
        return;
    }
    TPersistent::Assign(source);
}

void TqvMAPIInfo::Assign(const TPersistent* source)
{
    if (const auto* info = dynamic_cast<const TqvMAPIInfo*>(source)) {
        *this = *info;
        return;
    }
    TPersistent::Assign(source);
}

std::string ListToString(const std::vector<std::string>& lines, char separator)
{
    std::string joined;
    for (const std::string& line : lines) {
        joined += separator;
        joined += ' ';
        joined += line;
    }
    // The loop puts the separator and a blank before each line, so the first pair has to go: ",
    // one, two" becomes "one, two". An empty list, or a single empty line that leaves only the
    // pair, gives an empty text.
    return joined.size() > 2 ? joined.substr(2) : std::string();
}

std::string MailErrorMessage(const std::string& lead, int errorCode, const std::string& errorText)
{
    char code[16];
    // Pads to three digits, so 42 shows as "RESP-042" while 11001 keeps its five; 16 characters
    // hold any 32-bit int with its sign.
    std::snprintf(code, sizeof code, "%03d", errorCode);
    return lead + "\n\nRESP-" + code + ": " + errorText;
}

TqvSendMail::TqvSendMail(QObject* owner)
{
    if (owner)
        SetOwner(this, owner);
}

TqvSendMail::~TqvSendMail()
{
    FreeClient();
}

void TqvSendMail::FreeClient()
{
    if (!m_client)
        return;
    m_client->Abort();
    m_client->OnDisplay = nullptr;
    m_client->OnGetData = nullptr;
    m_client->OnRcptToError = nullptr;
    // A handler of the client's own event (OnSendFinished starting the next
    // send, say) must not free it under its feet.
    if (m_client->InCallback())
        m_client->deleteLater();
    else
        delete m_client;
    // A client handed to deleteLater outlives this call. Clearing the pointer tells an
    // SmtpRequestDone still running for it that its client is gone.
    m_client = nullptr;
}

std::string TqvSendMail::RequestName(TSmtpRequest request)
{
    switch (request) {
    case TSmtpRequest::Connect:
        return "Connect";
    case TSmtpRequest::Helo:
        return "HELO";
    case TSmtpRequest::MailFrom:
        return "MailFrom";
    case TSmtpRequest::Vrfy:
        return "Verify";
    case TSmtpRequest::RcptTo:
        return "RcptTo";
    case TSmtpRequest::Data:
        return "Data";
    case TSmtpRequest::Quit:
        return "Quit";
    case TSmtpRequest::Rset:
        return "Reset";
    case TSmtpRequest::Open:
        return "Open";
    case TSmtpRequest::Mail:
        return "Mail";
    case TSmtpRequest::Ehlo:
        return "EHLO";
    case TSmtpRequest::Auth:
        return "Auth";
    case TSmtpRequest::StartTls:
        return "StartTLS";
    case TSmtpRequest::Custom:
        return "Custom";
    case TSmtpRequest::None:
        break;
    }
    return "---";
}

void TqvSendMail::DoLogMessage(const std::string& text)
{
    if (OnLogMessage)
        OnLogMessage(this, text);
}

void TqvSendMail::DoStep(TqvStep step)
{
    if (OnStep)
        OnStep(this, step);
}

void TqvSendMail::Send()
{
    // An unfinished exchange ends silently.
    FreeClient();
    m_client = new TSmtpClient(this);
    // Must start from 0 for each send, or the first EHLO reply of a later send would not lead to
    // STARTTLS.
    m_ehloCount = 0;

    TSmtpClient& client = *m_client;
    client.Host = m_smtpInfo.Host;
    client.Port = std::to_string(m_smtpInfo.Port);
    client.FromName = m_from;
    client.HdrFrom = m_from;
    client.HdrTo = ListToString(m_to, ',');
    client.HdrCc = ListToString(m_cc, ',');
    client.HdrSubject = m_subject;
    client.EmailFiles = m_attachments;
    client.AuthType = m_smtpInfo.NeedLogin ? TSmtpAuthType::AutoSelect : TSmtpAuthType::None;
    client.CaCertificates = m_caCertificates;
    client.Username = m_smtpInfo.Username;
    client.Password = m_smtpInfo.Password;
    // Converted by number alone, so the values of TqvSmtpPriority must stay in step with those of
    // TSmtpPriority.
    client.Priority = static_cast<TSmtpPriority>(m_priority);

    // The envelope gets three entries, each a whole comma-joined list and possibly empty. The BCC
    // list is passed here and to no header, which is what keeps those recipients hidden.
    client.RcptName.clear();
    client.RcptName.push_back(client.HdrTo);
    client.RcptName.push_back(client.HdrCc);
    client.RcptName.push_back(ListToString(m_bcc, ','));

    client.OnDisplay = [this](const std::string& line) { SmtpDisplay(line); };
    client.OnGetData = [this](int n, std::string& buffer, std::size_t length, bool& more) {
        SmtpGetData(n, buffer, length, more);
    };
    client.OnRcptToError = [this](std::uint16_t code, int index) { SmtpRcptToError(code, index); };
    client.OnRequestDone = [this](TSmtpRequest request, std::uint16_t error) { SmtpRequestDone(request, error); };

    DoStep(stConnecting);
    client.Connect();
}

void TqvSendMail::SmtpDisplay(const std::string& line)
{
    DoLogMessage(line);
}

void TqvSendMail::SmtpGetData(int lineNumber, std::string& buffer, std::size_t bufferLength, bool& more)
{
    // Lines are asked for by number from 1: a body of three lines answers 1 to 3, and request 4
    // ends the message. The body is read during the exchange, so a SetBody before DATA is done
    // changes what is sent.
    if (lineNumber < 1 || static_cast<std::size_t>(lineNumber) > m_body.size()) {
        more = false;
        return;
    }
    more = true;
    buffer = m_body[static_cast<std::size_t>(lineNumber) - 1];
    // Keeps the line at least one byte shorter than the given length; a length of 0 sets no limit.
    if (bufferLength > 0 && buffer.size() >= bufferLength)
        buffer.resize(bufferLength - 1);
}

void TqvSendMail::SmtpRcptToError(std::uint16_t errorCode, int recipientIndex)
{
    // The index counts single addresses as the client lists them, not the three entries of
    // RcptName. An index out of range logs an empty address.
    const std::vector<std::string> addresses = m_client->RecipientAddresses();
    const std::string address = recipientIndex >= 0 && static_cast<std::size_t>(recipientIndex) < addresses.size()
                                    ? addresses[static_cast<std::size_t>(recipientIndex)]
                                    : std::string();
    DoLogMessage(std::to_string(errorCode) + " - RcptIdxError, " + address);
}

void TqvSendMail::SmtpRequestDone(TSmtpRequest request, std::uint16_t error)
{
    TSmtpClient* client = m_client;
    // A handler may start a new send or free the sender.
    const QPointer<TqvSendMail> self(this);
    // The sender is tested first because m_client is read through it. A client replaced inside its
    // own callback is only deleted later, so its address cannot be reused by the new one and
    // comparing pointers is enough.
    const auto gone = [&] { return !self || m_client != client; };
    const std::string errorText = client->ErrorMessage();
    if (error >= 1 && error <= 9999)
        DoLogMessage("RequestDone Rq=" + RequestName(request) + " Error=" + errorText);
    else
        DoLogMessage("RequestDone Rq=" + RequestName(request) + " Error=" + std::to_string(error));
    if (gone())
        return;

    if (error >= 1 && error <= 9999) {
        // A server's reply text loses its code: "550 No such user" becomes
        // "No such user".
        std::string text = errorText;
        // Stays -1 when the text does not begin with three digits; no error code equals that, so
        // such a text is passed on whole.
        int code = -1;
        if (text.size() >= 3 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9' &&
            text[2] >= '0' && text[2] <= '9')
            code = (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
        if (code == error)
            text = text.size() > 4 ? text.substr(4) : std::string();
        if (OnError)
            OnError(this, error, text);
    } else if (error > 10000) {
        if (OnError)
            OnError(this, error, SocketErrorText(error));
    }
    if (gone())
        return;
    // Any error stops here without sending QUIT; the client stays until the next Send or the
    // destructor.
    if (error != 0) {
        DoLogMessage("Error. Send progress finished.");
        return;
    }

    // A step's handler may start a new send or free the sender.
    const auto stepThen = [&](TqvStep step, void (TSmtpClient::*next)()) {
        DoStep(step);
        if (!gone())
            (client->*next)();
    };
    // Each finished request picks its successor. A plain send goes Connect, HELO, MAIL FROM, RCPT
    // TO, DATA, QUIT; with TLS and login, Connect is followed by EHLO, STARTTLS, EHLO and AUTH
    // before MAIL FROM.
    switch (request) {
    case TSmtpRequest::Connect:
        if (m_smtpInfo.NeedLogin || m_smtpInfo.UseTLS)
            client->Ehlo();
        else
            client->Helo();
        break;
    case TSmtpRequest::Helo:
        stepThen(stSending, &TSmtpClient::MailFrom);
        break;
    case TSmtpRequest::Ehlo:
        ++m_ehloCount;
        // The EHLO repeated after STARTTLS counts as 2 and moves on to login or sending; without
        // the count, TLS would be started over and over.
        if (m_smtpInfo.UseTLS && m_ehloCount == 1)
            stepThen(stStartingTLS, &TSmtpClient::StartTls);
        else if (m_smtpInfo.NeedLogin)
            stepThen(stAuthenticating, &TSmtpClient::Auth);
        else
            stepThen(stSending, &TSmtpClient::MailFrom);
        break;
    case TSmtpRequest::StartTls:
        client->Ehlo();
        break;
    case TSmtpRequest::Auth:
        stepThen(stSending, &TSmtpClient::MailFrom);
        break;
    case TSmtpRequest::MailFrom:
        client->RcptTo();
        break;
    case TSmtpRequest::RcptTo:
        client->Data();
        break;
    case TSmtpRequest::Data:
        client->Quit();
        break;
    case TSmtpRequest::Quit:
        DoStep(stFinished);
        if (!gone() && OnSendFinished)
            OnSendFinished(this);
        break;
    default:
        break;
    }
}
