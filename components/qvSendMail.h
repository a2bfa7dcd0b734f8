#pragma once

#include "platform/Persistent.h"
#include "platform/SmtpClient.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Handed to the SMTP client, which writes the message's priority header.
enum TqvSmtpPriority {
    smtpPriorityNone,
    smtpPriorityHighest,
    smtpPriorityHigh,
    smtpPriorityNormal,
    smtpPriorityLow,
    smtpPriorityLowest
};

enum TqvStep { stConnecting = 0, stAuthenticating = 1, stStartingTLS = 2, stSending = 3, stFinished = 4 };

// Server and login settings of a sender.
class TqvSMTPInfo : public TPersistent {
public:
    std::string Host;
    std::uint16_t Port = 25;
    std::string Username;
    std::string Password;
    bool NeedLogin = false;
    bool UseTLS = false;

    void Assign(const TPersistent* source) override;
    const char* ClassName() const override { return "TqvSMTPInfo"; }
};

// A MAPI profile; kept for the callers' settings, no send uses it.
class TqvMAPIInfo : public TPersistent {
public:
    std::string ProfileName;
    std::string Password;

    void Assign(const TPersistent* source) override;
    const char* ClassName() const override { return "TqvMAPIInfo"; }
};

// Sends one e-mail over SMTP, optionally with login and with TLS by
// STARTTLS, and reports its steps, its protocol log, an error or its end
// through the events. Send returns at once; the exchange runs on the
// calling thread's event loop (the GUI thread), one request after the
// other. One send at a time: a new Send abandons an unfinished one
// silently. The protocol log never holds the login's secrets, and the
// server's certificate and host name are verified.
class TqvSendMail : public QObject {
public:
    explicit TqvSendMail(QObject* owner = nullptr);
    ~TqvSendMail() override;
    TqvSendMail(const TqvSendMail&) = delete;
    TqvSendMail& operator=(const TqvSendMail&) = delete;

    // Texts are Windows-1252 bytes; the list setters copy the lines.
    const std::string& Subject() const { return m_subject; }
    void SetSubject(const std::string& subject) { m_subject = subject; }
    const std::vector<std::string>& Body() const { return m_body; }
    void SetBody(const std::vector<std::string>& lines) { m_body = lines; }
    const std::vector<std::string>& Attachments() const { return m_attachments; }
    void SetAttachments(const std::vector<std::string>& paths) { m_attachments = paths; }
    // The envelope sender and the From header.
    const std::string& From() const { return m_from; }
    void SetFrom(const std::string& from) { m_from = from; }
    const std::vector<std::string>& To() const { return m_to; }
    void SetTo(const std::vector<std::string>& lines) { m_to = lines; }
    const std::vector<std::string>& CC() const { return m_cc; }
    void SetCC(const std::vector<std::string>& lines) { m_cc = lines; }
    // Recipients that get the message without appearing in any header.
    const std::vector<std::string>& BCC() const { return m_bcc; }
    void SetBCC(const std::vector<std::string>& lines) { m_bcc = lines; }
    TqvSmtpPriority Priority() const { return m_priority; }
    void SetPriority(TqvSmtpPriority priority) { m_priority = priority; }
    TqvSMTPInfo& SMTPInfo() { return m_smtpInfo; }
    TqvMAPIInfo& MAPIInfo() { return m_mapiInfo; }

    // Certificate authorities trusted besides the system's for the TLS of
    // later sends (tests trust their own this way).
    void SetCaCertificates(const QList<QSslCertificate>& certificates) { m_caCertificates = certificates; }

    std::function<void(TqvSendMail* sender, TqvStep step)> OnStep;
    // An error ended the exchange.
    std::function<void(TqvSendMail* sender, int errorCode, const std::string& errorText)> OnError;
    // One line of the protocol log.
    std::function<void(TqvSendMail* sender, const std::string& statusText)> OnLogMessage;
    // The message was sent and QUIT was answered.
    std::function<void(TqvSendMail* sender)> OnSendFinished;

    void Send();

    // The name the log gives a request.
    static std::string RequestName(TSmtpRequest request);

protected:
    virtual void DoLogMessage(const std::string& text);
    virtual void DoStep(TqvStep step);

private:
    void SmtpDisplay(const std::string& line);
    void SmtpGetData(int lineNumber, std::string& buffer, std::size_t bufferLength, bool& more);
    void SmtpRcptToError(std::uint16_t errorCode, int recipientIndex);
    void SmtpRequestDone(TSmtpRequest request, std::uint16_t error);
    void FreeClient();

    std::string m_subject;
    std::vector<std::string> m_body;
    std::vector<std::string> m_attachments;
    std::string m_from;
    std::vector<std::string> m_to;
    std::vector<std::string> m_cc;
    std::vector<std::string> m_bcc;
    TqvSmtpPriority m_priority = smtpPriorityNone;
    TqvSMTPInfo m_smtpInfo;
    TqvMAPIInfo m_mapiInfo;
    QList<QSslCertificate> m_caCertificates;

    // The client of the current send, replaced at each send; the one of the
    // last send stays until the next or the sender's end.
    TSmtpClient* m_client = nullptr;
    // EHLO replies of the current send: the first is answered by STARTTLS
    // when TLS is asked for.
    int m_ehloCount = 0;
};

// Joins the lines as separator, blank, line for each line, less the first
// two characters: "one, two" for the lines one and two with ','.
std::string ListToString(const std::vector<std::string>& lines, char separator);

// What a window shows for an error of a send: the lead text, then "RESP-",
// the code in at least three digits and the error text.
std::string MailErrorMessage(const std::string& lead, int errorCode, const std::string& errorText);
