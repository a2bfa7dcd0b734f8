#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QSslSocket;

// The requests of the SMTP client, in the order of its request codes; the
// client carries out Connect, Helo, Ehlo, StartTls, Auth, MailFrom, RcptTo,
// Data and Quit, the others exist only to be named.
enum class TSmtpRequest { None, Connect, Helo, MailFrom, Vrfy, RcptTo, Data, Quit, Rset, Open, Mail, Ehlo, Auth, StartTls, Custom };

// AutoSelect picks PLAIN, else LOGIN, among the methods the last EHLO offered.
enum class TSmtpAuthType { None, AutoSelect };
// Written as the X-Priority header (none for None).
enum class TSmtpPriority { None, Highest, High, Normal, Low, Lowest };

// Errors of the client itself. They lie below every reply code a server
// sends (200 to 599), so a request's code says who refused it.
enum TSmtpClientError : std::uint16_t {
    smtpErrorLineBreak = 1,     // CR or LF in a header value or address: nothing was sent
    smtpErrorTls = 2,           // the TLS handshake failed or the certificate was refused
    smtpErrorAttachment = 3,    // an attachment could not be read: DATA was not sent
    smtpErrorBadReply = 4,      // the server's reply is not SMTP
    smtpErrorNoLoginMethod = 5, // the server offers neither PLAIN nor LOGIN
    smtpErrorNoRecipient = 6,   // no recipient address
    smtpErrorBadPort = 7,       // the port is not a number from 1 to 65535
    smtpErrorState = 8,         // a request while another runs, or without a connection
};

// Socket errors carry the numbers of the Windows socket interface, above
// 10000, so that callers see the same codes everywhere.
constexpr std::uint16_t kSocketConnectionAborted = 10053;
constexpr std::uint16_t kSocketConnectionReset = 10054;
constexpr std::uint16_t kSocketTimedOut = 10060;
constexpr std::uint16_t kSocketConnectionRefused = 10061;
constexpr std::uint16_t kSocketHostUnreachable = 10065;
constexpr std::uint16_t kSocketHostNotFound = 11001;

// The system's message text for a socket error code.
std::string SocketErrorText(int code);

// The longest line the client asks its body source for, with room for the
// terminating character of the original line buffer: a body line gets at
// most kSmtpLineBufferLength - 1 characters, so that with a transparency dot
// and CRLF it stays within the 1000 characters a mail line may have.
constexpr std::size_t kSmtpLineBufferLength = 998;

// Process-wide: tests shorten it before they start a request.
struct TSmtpTimings {
    // Every request ends with kSocketTimedOut when the server sends or takes
    // no byte for this long.
    std::chrono::milliseconds ReplyTimeout{60000};
};
TSmtpTimings& SmtpTimings();

// An event-driven SMTP client on the calling thread: each request method
// starts one request and returns; OnRequestDone reports its end (0, a reply
// code of the server, a TSmtpClientError, or a socket error code) from that
// thread's event loop, once per request. A failed request closes the
// connection without sending anything more. Handlers may start the next
// request, Abort, or have the client deleted later (InCallback tells them
// that they run inside one of its events).
class TSmtpClient : public QObject {
    Q_OBJECT
public:
    explicit TSmtpClient(QObject* parent = nullptr);
    ~TSmtpClient() override;
    TSmtpClient(const TSmtpClient&) = delete;
    TSmtpClient& operator=(const TSmtpClient&) = delete;

    // Settings, read when the request that needs them starts. Texts are
    // Windows-1252 bytes.
    std::string Host;
    std::string Port = "25";
    std::string SignOn;   // the name EHLO and HELO give; empty: this machine's
    std::string FromName; // the envelope sender
    std::string HdrFrom;
    std::string HdrTo;
    std::string HdrCc;
    std::string HdrSubject;
    std::vector<std::string> EmailFiles; // paths of the files to attach
    std::vector<std::string> RcptName;   // each a comma-separated list of addresses
    TSmtpAuthType AuthType = TSmtpAuthType::None;
    std::string Username;
    std::string Password;
    TSmtpPriority Priority = TSmtpPriority::None;
    // Trusted besides the system's certificate authorities (tests trust
    // their own CA this way). The certificate and the host name are always
    // verified.
    QList<QSslCertificate> CaCertificates;

    // Each command sent and each reply line received; secrets are masked.
    std::function<void(const std::string& line)> OnDisplay;
    // Body line n (from 1) into line, at most bufferLength - 1 characters;
    // more = false when there is no line n.
    std::function<void(int n, std::string& line, std::size_t bufferLength, bool& more)> OnGetData;
    // A recipient refused by the server (its index among the addresses).
    std::function<void(std::uint16_t errorCode, int recipientIndex)> OnRcptToError;
    std::function<void(TSmtpRequest request, std::uint16_t error)> OnRequestDone;

    void Connect();
    void Helo();
    void Ehlo();
    // TLS on the plain connection; the certificate and host name must
    // pass, and a refusal ends the session.
    void StartTls();
    void Auth();
    void MailFrom();
    // Every recipient in turn; a refused one goes to OnRcptToError and the
    // rest are still tried; the request fails with the first refusal.
    void RcptTo();
    // The message: headers, the body from OnGetData, the attachments.
    void Data();
    void Quit();
    // Ends at once, silently: no more events, the connection is dropped.
    void Abort();

    // The text of the last failure: the server's last reply line, or the
    // client's own text.
    const std::string& ErrorMessage() const { return m_errorMessage; }
    bool InCallback() const { return m_callbackDepth > 0; }
    // The addresses RcptName holds, in order.
    std::vector<std::string> RecipientAddresses() const;

private:
    bool Begin(TSmtpRequest request);
    void FinishLater(TSmtpRequest request, std::uint16_t error, const std::string& text);
    void ReportLater(TSmtpRequest request, std::uint16_t error, const std::string& text);
    void Finish(std::uint16_t error);
    void FinishWithText(std::uint16_t error, const std::string& text);
    void DropConnection();
    void Send(const std::string& command, const std::string& shown);
    void SendNextRecipient();
    void StartEncryption();
    void ReadReplies();
    void ReplyReceived(int code);
    void SocketFailed();
    void TimedOut();
    bool ComposeMessage(QByteArray& message);
    // The body from OnGetData, each line cut to the buffer and split at its
    // line breaks.
    std::vector<std::string> BodyLines() const;
    // The last EHLO offered this extension (its keyword, in capitals).
    bool Offers(const std::string& extension) const;
    std::string EhloName() const;

    QSslSocket* m_socket = nullptr;
    QTimer m_timer;
    TSmtpRequest m_request = TSmtpRequest::None;
    int m_phase = 0;
    QByteArray m_received;
    std::vector<std::string> m_replyLines;
    std::vector<std::string> m_capabilities; // of the last EHLO
    std::vector<std::string> m_addresses;
    std::size_t m_recipient = 0;
    std::uint16_t m_firstRefusal = 0;
    std::string m_firstRefusalText;
    bool m_loginByPlain = false;
    // MAIL FROM declared BODY=8BITMIME: the server offered it and the body
    // holds 8-bit bytes.
    bool m_eightBitBody = false;
    QByteArray m_message;
    std::string m_errorMessage;
    std::string m_tlsErrors;
    int m_callbackDepth = 0;
    // Counts the aborts, so that an end reported later is dropped after one.
    unsigned m_generation = 0;
};
