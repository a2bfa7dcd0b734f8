/*
 * Runs one SMTP session as a state machine over a single socket. A request method claims m_request
 * through Begin, writes a command and returns; ReadReplies cuts the answer into lines and
 * ReplyReceived ends the request or sends its next command. The usual order is Connect, Ehlo,
 * StartTls and Ehlo again if wanted, Auth, MailFrom, RcptTo, Data, Quit, each started once
 * OnRequestDone has reported the one before. A request that ends with an error drops the socket,
 * so only Connect can follow. The helpers at the top turn Windows-1252 texts into 7-bit headers
 * and encoded body lines.
 */
#include "platform/SmtpClient.h"

#include "platform/QtText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>
#include <charconv>

namespace {

// A reply that grows past this without ending is not SMTP.
constexpr qsizetype kMaxReplyBytes = 65536;

// A CR or LF inside a value would end its command or header line, and the rest would stand as a
// line of its own; Connect refuses such values before it opens a socket.
bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "Name <address>" gives the address; a bare address gives itself.
std::string AddressOf(const std::string& item)
{
    // The last pair of brackets counts, so one inside a display name does no harm: "a<b" <x@y>
    // gives x@y. Without a proper pair the whole item is taken as the address.
    const std::size_t open = item.rfind('<');
    const std::size_t close = item.rfind('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return Trimmed(item.substr(open + 1, close - open - 1));
    return Trimmed(item);
}

// The cast matters where char is signed: byte 0xE9 would be negative there and pass as less than
// 0x80. An empty text counts as ASCII.
bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The length is passed on, so NUL bytes are encoded too; the text of AUTH PLAIN holds two of them.
std::string ToBase64(const std::string& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// The longest header line a server must take (RFC 5322), and the longest
// line of a header that holds encoded words or of a quoted-printable or Base64
// body (RFC 2047, RFC 2045).
constexpr std::size_t kMaxHeaderLine = 998;
constexpr std::size_t kMaxEncodedLine = 76;

// Bytes per encoded word: 36 bytes are 48 Base64 characters, and the word
// "=?windows-1252?B?...?=" of 67 characters fits behind "Subject: " in 76.
constexpr std::size_t kEncodedWordBytes = 36;

// Windows-1252 bytes as encoded words (RFC 2047), in order; blanks between
// them are not part of the text, so the bytes come back exactly.
std::vector<std::string> EncodedWords(const std::string& bytes)
{
    // In Windows-1252 one byte is one character, so a cut after 36 bytes cannot split a character
    // between two words. 80 bytes give words of 36, 36 and 8 bytes; an empty text gives no word.
    std::vector<std::string> words;
    for (std::size_t at = 0; at < bytes.size(); at += kEncodedWordBytes)
        words.push_back("=?windows-1252?B?" + ToBase64(bytes.substr(at, kEncodedWordBytes)) + "?=");
    return words;
}

// An unstructured header (the subject): as it stands when it is 7-bit and
// fits its line, else encoded words, one a line.
std::string UnstructuredHeader(const std::string& name, const std::string& value)
{
    // The 2 stands for the colon and the blank: behind "Subject" a 7-bit value of up to 989
    // characters stays as it is. A longer one is encoded although it is ASCII, because encoded
    // words can be folded anywhere between them.
    if (IsAscii(value) && name.size() + 2 + value.size() <= kMaxHeaderLine)
        return name + ": " + value;
    // While the header holds only the name and colon, the first word joins that line after a
    // blank; each later word begins a folded line. The line breaks stay inside the returned text,
    // and ComposeMessage splits at them.
    std::string header = name + ":";
    for (const std::string& word : EncodedWords(value))
        header += (header.size() == name.size() + 1 ? " " : "\r\n ") + word;
    return header;
}

// An address list cut after each comma that stands outside quotes and angle
// brackets; each piece keeps its comma and the blanks before it.
std::vector<std::string> AddressPieces(const std::string& list)
{
    // Joined again, the pieces give the list unchanged. "Silva, Ana" <a@x>, b@y makes two pieces:
    // the first ends with the comma after the bracket, the second begins with the blank before
    // b@y. A comma at the very end leaves no empty piece behind it.
    std::vector<std::string> pieces;
    std::string piece;
    bool quoted = false;
    bool angled = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        piece += c;
        // A backslash inside quotes takes the next character with it, so an escaped quote does not
        // end the quoted part. A backslash that is the last character is kept alone.
        if (quoted && c == '\\' && i + 1 < list.size())
            piece += list[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '<')
            angled = true;
        else if (!quoted && c == '>')
            angled = false;
        else if (!quoted && !angled && c == ',') {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// A quoted display name as its text: the quotes and backslashes go.
std::string Unquoted(const std::string& phrase)
{
    if (phrase.size() < 2 || phrase.front() != '"' || phrase.back() != '"')
        return phrase;
    std::string text;
    for (std::size_t i = 1; i + 1 < phrase.size(); ++i) {
        // The bound keeps the skip away from the closing quote: in "a\" the backslash stands right
        // before it and is kept as text, giving a\.
        if (phrase[i] == '\\' && i + 2 < phrase.size())
            ++i;
        text += phrase[i];
    }
    return text;
}

// The segments of an address list, each beginning where the header may be
// folded: a mailbox whose display name holds bytes above 127 gets that name
// as encoded words ("=?windows-1252?B?Sm9z6Q==?= <jose@x>"); the address
// itself is never changed.
std::vector<std::string> AddressSegments(const std::string& list)
{
    std::vector<std::string> segments;
    for (const std::string& piece : AddressPieces(list)) {
        const std::size_t open = piece.rfind('<');
        const std::size_t close = piece.rfind('>');
        const std::size_t start = piece.find_first_not_of(" \t");
        // The piece stays whole when there is nothing to encode or no sure place to do it: all
        // ASCII, no proper brackets, no name before the bracket, or an address that itself holds
        // bytes above 127.
        if (IsAscii(piece) || open == std::string::npos || close == std::string::npos || close < open ||
            start >= open || !IsAscii(piece.substr(open))) {
            segments.push_back(piece);
            continue;
        }
        const std::string name = Unquoted(Trimmed(piece.substr(start, open - start)));
        const std::vector<std::string> words = EncodedWords(name);
        // A name of 40 bytes gives two words, of 36 and 4 bytes, each a segment that may start a
        // folded line. The first keeps the blanks that followed the previous comma; the blank
        // before a later one is not part of the name, since readers drop blanks between encoded
        // words.
        for (std::size_t i = 0; i < words.size(); ++i)
            segments.push_back((i == 0 ? piece.substr(0, start) : std::string(" ")) + words[i]);
        // From the bracket on, the piece is copied as it stands, with the comma that parts it from
        // the next mailbox.
        segments.push_back(" " + piece.substr(open));
    }
    return segments;
}

// An address header of segments, folded before a segment that would take
// its line past 76 characters.
std::string FoldedList(const std::string& name, const std::string& list)
{
    std::string header = name + ": ";
    std::size_t lineLength = header.size();
    for (std::string piece : AddressSegments(list)) {
        // The first segment always stays beside the header name, however long, so no header starts
        // with an empty line. Behind "To: ", segments of 30 characters bring the line to 34 and
        // then 64; a third would make 94, so it goes to a new line. A segment longer than 76 is
        // not cut.
        if (lineLength > name.size() + 2 && lineLength + piece.size() > kMaxEncodedLine) {
            header += "\r\n";
            lineLength = 0;
            // A folded line must begin with a blank to count as part of the header, and one is
            // enough.
            piece = " " + Trimmed(piece);
        }
        header += piece;
        lineLength += piece.size();
    }
    return header;
}

// One body line in quoted-printable (RFC 2045), as the 7-bit lines it
// makes: bytes above 126, control bytes, "=" and a blank that ends the line
// as =XX, soft line breaks keeping every line within 76 characters.
std::vector<std::string> QuotedPrintable(const std::string& line)
{
    static const char hex[] = "0123456789ABCDEF";
    std::vector<std::string> lines;
    std::string encoded;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const bool blank = byte == ' ' || byte == '\t';
        // A blank is written as itself only when more of the line follows, since trailing blanks
        // may be lost on the way. A blank just before a soft break is still followed by the "=".
        const bool literal = (byte >= 33 && byte <= 126 && byte != '=') || (blank && i + 1 < line.size());
        // The two half bytes index the digits: 0xE9 gives 14 and 9, so "=E9".
        const std::string piece = literal ? std::string(1, line[i]) : std::string {'=', hex[byte >> 4], hex[byte & 15]};
        // Room for the "=" of a soft break.
        if (encoded.size() + piece.size() > kMaxEncodedLine - 1) {
            lines.push_back(encoded + "=");
            encoded.clear();
        }
        encoded += piece;
    }
    // Pushed even when empty, so an empty body line stays one empty line.
    lines.push_back(encoded);
    return lines;
}

const char* PriorityHeader(TSmtpPriority priority)
{
    switch (priority) {
    case TSmtpPriority::Highest:
        return "1 (Highest)";
    case TSmtpPriority::High:
        return "2 (High)";
    case TSmtpPriority::Normal:
        return "3 (Normal)";
    case TSmtpPriority::Low:
        return "4 (Low)";
    case TSmtpPriority::Lowest:
        return "5 (Lowest)";
    case TSmtpPriority::None:
        break;
    }
    // Null tells ComposeMessage to leave the priority header out.
    return nullptr;
}

// A file name as a quoted MIME parameter value.
std::string QuotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// An attachment's file name as a MIME parameter: quoted when it is 7-bit,
// else in the charset form of RFC 2231 (name*=windows-1252''relat%F3rio.txt),
// on a line of its own.
std::string NameParameter(const std::string& parameter, const std::string& name)
{
    if (IsAscii(name))
        return " " + parameter + "=" + QuotedName(name);
    static const char hex[] = "0123456789ABCDEF";
    std::string value;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Everything else is percent-coded, even characters that could stand as they are; they
        // read back the same. A blank becomes %20.
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '.' || byte == '-' || byte == '_';
        value += plain ? std::string(1, c) : std::string {'%', hex[byte >> 4], hex[byte & 15]};
    }
    // The parameter brings its own line break, which ComposeMessage splits at like those of folded
    // headers.
    return "\r\n " + parameter + "*=windows-1252''" + value;
}

// Lines that begin with a dot get another, so that none ends the data early.
void AppendStuffed(QByteArray& message, const std::string& line)
{
    if (!line.empty() && line.front() == '.')
        message += '.';
    message.append(line.data(), static_cast<qsizetype>(line.size()));
    message += "\r\n";
}

// A text that may hold line breaks as the lines it makes (CR, LF and CRLF
// each end one).
std::vector<std::string> SplitLines(const std::string& text)
{
    // There is one line more than there are breaks: an empty text gives one empty line, and "a"
    // with a CRLF behind it gives "a" and an empty line. The LF after a CR is skipped, or CRLF
    // would count as two breaks.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += text[i];
        }
    }
    lines.push_back(line);
    return lines;
}

} // namespace

std::string SocketErrorText(int code)
{
    switch (code) {
    case kSocketConnectionAborted:
        return "Software caused connection abort";
    case kSocketConnectionReset:
        return "Connection reset by peer";
    case kSocketTimedOut:
        return "Connection timed out";
    case kSocketConnectionRefused:
        return "Connection refused";
    case kSocketHostUnreachable:
        return "No route to host";
    case kSocketHostNotFound:
        return "Host not found";
    default:
        return "Socket error " + std::to_string(code);
    }
}

// One set of timings serves all clients. It is read each time a timer starts, so a change made
// through the reference counts from the next start.
TSmtpTimings& SmtpTimings()
{
    static TSmtpTimings timings;
    return timings;
}

TSmtpClient::TSmtpClient(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the reply time-out is a promise.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TSmtpClient::TimedOut);
}

// The socket is a child of this object and is freed with it. Queued reports name this object as
// their context, so Qt drops those still waiting.
TSmtpClient::~TSmtpClient() = default;

std::vector<std::string> TSmtpClient::RecipientAddresses() const
{
    std::vector<std::string> addresses;
    // A comma inside a quoted display name ("Silva, Ana" <ana@...>) is part
    // of the name, not a separator.
    for (const std::string& list : RcptName) {
        for (std::string piece : AddressPieces(list)) {
            // Pieces keep their separating comma, which is not part of the address. What is then
            // empty, as between the commas of "a@x,,b@y", is left out; duplicates stay. The order
            // is the one in which RcptTo counts recipients for OnRcptToError.
            if (!piece.empty() && piece.back() == ',')
                piece.pop_back();
            const std::string address = AddressOf(piece);
            if (!address.empty())
                addresses.push_back(address);
        }
    }
    return addresses;
}

// Claims the client for a request, which needs a socket and no other request running. On false the
// refusal is already queued for OnRequestDone, so the caller has only to return. The phase starts
// at 0 for Auth and Data, which take more than one reply.
bool TSmtpClient::Begin(TSmtpRequest request)
{
    if (m_request != TSmtpRequest::None || !m_socket) {
        // The request that runs, if any, goes on undisturbed.
        ReportLater(request, smtpErrorState, "The SMTP client cannot start this request now");
        return false;
    }
    m_request = request;
    m_phase = 0;
    m_replyLines.clear();
    return true;
}

void TSmtpClient::FinishLater(TSmtpRequest request, std::uint16_t error, const std::string& text)
{
    // A request that ends before anything goes out is still reported from
    // the event loop, as every other end is, so the request method returns
    // first.
    if (m_request == request)
        m_request = TSmtpRequest::None;
    m_timer.stop();
    // Error 0 keeps the session, as when Auth has nothing to send. DropConnection leaves
    // m_generation alone, so the report queued next still counts.
    if (error != 0)
        DropConnection();
    ReportLater(request, error, text);
}

void TSmtpClient::ReportLater(TSmtpRequest request, std::uint16_t error, const std::string& text)
{
    // The texts are copied into the queued call because the caller's are gone when it runs. It
    // also carries the generation of this moment: an Abort in between raises the counter, and the
    // report is then dropped unheard.
    QMetaObject::invokeMethod(
        this,
        [this, request, error, text, generation = m_generation] {
            if (generation != m_generation)
                return;
            m_errorMessage = text;
            ++m_callbackDepth;
            if (OnRequestDone)
                OnRequestDone(request, error);
            --m_callbackDepth;
        },
        Qt::QueuedConnection);
}

void TSmtpClient::FinishWithText(std::uint16_t error, const std::string& text)
{
    m_errorMessage = text;
    Finish(error);
}

void TSmtpClient::Finish(std::uint16_t error)
{
    // The order matters because the handler may start the next request, even Connect. The request
    // is therefore copied and cleared first, and a failed connection dropped before the call;
    // dropped afterwards, it would take the handler's new connection with it.
    const TSmtpRequest request = m_request;
    m_request = TSmtpRequest::None;
    m_timer.stop();
    if (error != 0)
        DropConnection();
    ++m_callbackDepth;
    if (OnRequestDone)
        OnRequestDone(request, error);
    --m_callbackDepth;
}

void TSmtpClient::Abort()
{
    // Silences reports already queued. The running request ends without OnRequestDone, so a caller
    // that aborts must not wait for one.
    ++m_generation;
    DropConnection();
}

void TSmtpClient::DropConnection()
{
    m_timer.stop();
    m_request = TSmtpRequest::None;
    m_received.clear();
    m_message.clear();
    if (m_socket) {
        // The signals are cut before abort, which may emit some itself and would lead back into
        // this object while it is clearing up.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
        // It may be inside one of its own signals.
        m_socket->deleteLater();
        // Null means no session: Begin refuses requests, and the loop in ReadReplies stops when a
        // handler has dropped the connection.
        m_socket = nullptr;
    }
}

// Writes one command line and waits for its reply. The text for the display is passed separately
// so that credentials can be masked. Lines of the previous reply are cleared first, as
// ReplyReceived takes all that are held for the answer to this command.
void TSmtpClient::Send(const std::string& command, const std::string& shown)
{
    m_replyLines.clear();
    m_socket->write(QByteArray::fromStdString(command + "\r\n"));
    m_timer.start(SmtpTimings().ReplyTimeout);
    if (OnDisplay)
        OnDisplay("> " + shown);
}

void TSmtpClient::Connect()
{
    if (m_request != TSmtpRequest::None)
        return ReportLater(TSmtpRequest::Connect, smtpErrorState, "The SMTP client cannot start this request now");
    // Ends an earlier session and its queued reports. It must come before the checks below: their
    // failures are queued under the current generation, and raising it later would silence them.
    Abort();
    // Username and Password are not in the list because Auth sends them in Base64, where a line
    // break in them cannot end the command line.
    const std::pair<const char*, const std::string*> headers[] = {
        {"host", &Host},       {"EHLO name", &SignOn}, {"sender", &FromName},          {"From header", &HdrFrom},
        {"To header", &HdrTo}, {"Cc header", &HdrCc},  {"Subject header", &HdrSubject},
    };
    for (const auto& [name, value] : headers)
        if (HasLineBreak(*value))
            return FinishLater(TSmtpRequest::Connect, smtpErrorLineBreak,
                               std::string("Line break in the ") + name + ": nothing was sent");
    for (const std::string& list : RcptName)
        if (HasLineBreak(list))
            return FinishLater(TSmtpRequest::Connect, smtpErrorLineBreak,
                               "Line break in a recipient address: nothing was sent");
    // Only the file name reaches a header, so the folders of the path are not checked.
    for (const std::string& file : EmailFiles)
        if (HasLineBreak(FromQString(QFileInfo(ToQString(file)).fileName())))
            return FinishLater(TSmtpRequest::Connect, smtpErrorLineBreak,
                               "Line break in an attachment's name: nothing was sent");
    // The whole text must be a number from 1 to 65535. An empty text, a sign or a leading blank
    // fails to convert, "25x" leaves a rest behind the number, 99999999999 overflows, and "0" and
    // "70000" fall outside the range.
    unsigned port = 0;
    const auto [end, failure] = std::from_chars(Port.data(), Port.data() + Port.size(), port);
    if (failure != std::errc() || end != Port.data() + Port.size() || port < 1 || port > 65535)
        return FinishLater(TSmtpRequest::Connect, smtpErrorBadPort, "Invalid SMTP port: " + Port);

    // Set by hand, since Begin would refuse without a socket. The request ends with the server's
    // greeting, not when the connection stands.
    m_request = TSmtpRequest::Connect;
    m_capabilities.clear();
    m_eightBitBody = false;
    m_received.clear();
    m_tlsErrors.clear();
    m_socket = new QSslSocket(this);
    connect(m_socket, &QSslSocket::readyRead, this, &TSmtpClient::ReadReplies);
    // A large message may take longer to send than the reply time-out; the wait starts again as
    // long as bytes leave. An idle client's stopped timer is not started by this.
    connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
        if (m_timer.isActive())
            m_timer.start(SmtpTimings().ReplyTimeout);
    });
    connect(m_socket, &QSslSocket::errorOccurred, this, &TSmtpClient::SocketFailed);
    // The errors are only collected, not ignored, so the handshake still fails on them;
    // SocketFailed then reports these texts.
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            m_tlsErrors += (m_tlsErrors.empty() ? "" : "; ") + FromQString(error.errorString());
    });
    // StartTls succeeds here, not at the 220 reply. What the server offered before encryption no
    // longer counts, so Ehlo must be sent again before Auth can find a login method.
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        if (m_request == TSmtpRequest::StartTls) {
            m_capabilities.clear();
            Finish(0);
        }
    });
    if (OnDisplay)
        OnDisplay("Connecting to " + Host + ":" + Port);
    m_timer.start(SmtpTimings().ReplyTimeout);
    m_socket->connectToHost(ToQString(Host), static_cast<quint16>(port));
}

std::string TSmtpClient::EhloName() const
{
    if (!SignOn.empty())
        return SignOn;
    // A host name with other characters, such as an underscore, is not a valid domain name for the
    // greeting; the socket's own address in brackets takes its place.
    const std::string name = QHostInfo::localHostName().toStdString();
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
    if (plain)
        return name;
    // Needs the socket, so the name is asked for only after Begin has succeeded.
    const QHostAddress local = m_socket->localAddress();
    return local.protocol() == QAbstractSocket::IPv6Protocol ? "[IPv6:" + local.toString().toStdString() + "]"
                                                              : "[" + local.toString().toStdString() + "]";
}

// The reply to HELO lists no extensions and leaves m_capabilities as it is. When no EHLO came
// before on this connection the list is empty: Auth then finds no login method and MailFrom no
// 8BITMIME.
void TSmtpClient::Helo()
{
    if (Begin(TSmtpRequest::Helo))
        Send("HELO " + EhloName(), "HELO " + EhloName());
}

void TSmtpClient::Ehlo()
{
    if (Begin(TSmtpRequest::Ehlo))
        Send("EHLO " + EhloName(), "EHLO " + EhloName());
}

void TSmtpClient::StartTls()
{
    if (Begin(TSmtpRequest::StartTls))
        Send("STARTTLS", "STARTTLS");
}

void TSmtpClient::Auth()
{
    if (!Begin(TSmtpRequest::Auth))
        return;
    bool plain = false;
    bool login = false;
    for (const std::string& capability : m_capabilities) {
        std::string upper = capability;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
        // The character after AUTH may be a blank or, in an older form, "="; a longer keyword that
        // only begins with AUTH is passed over. The length is tested before that character is
        // read.
        if (upper.rfind("AUTH", 0) != 0 || upper.size() < 5 || (upper[4] != ' ' && upper[4] != '='))
            continue;
        // The blanks at both ends let a method be found as a whole word: "AUTH LOGIN PLAIN" gives
        // " LOGIN PLAIN ", while a longer name that contains PLAIN does not match. Several AUTH
        // lines add up.
        const std::string methods = " " + upper.substr(5) + " ";
        plain = plain || methods.find(" PLAIN ") != std::string::npos;
        login = login || methods.find(" LOGIN ") != std::string::npos;
    }
    // No login wanted is a success without a command, whatever the server offers.
    if (AuthType == TSmtpAuthType::None)
        return FinishLater(TSmtpRequest::Auth, 0, {});
    if (!plain && !login)
        return FinishLater(TSmtpRequest::Auth, smtpErrorNoLoginMethod,
                           "The server offers no login method this client knows (PLAIN, LOGIN)");
    // PLAIN is preferred when both are offered, as it takes one command. ReplyReceived needs the
    // choice to know whether a 334 reply asks for the next part of LOGIN.
    m_loginByPlain = plain;
    // The text is an empty authorisation identity, a NUL, the user, a NUL and the password. The
    // NULs are built as strings of length 1 because a literal "\0" would be taken as empty.
    if (plain)
        Send("AUTH PLAIN " + ToBase64(std::string(1, '\0') + Username + std::string(1, '\0') + Password),
             "AUTH PLAIN ********");
    else
        Send("AUTH LOGIN", "AUTH LOGIN");
}

bool TSmtpClient::Offers(const std::string& extension) const
{
    // Only the first word of a capability is compared, so "SIZE 1000" matches "SIZE". Just the
    // server's side is turned to upper case: the extension must be passed in upper case. The
    // lengths are compared first, as std::equal reads as many characters from the second text as
    // the first has.
    return std::any_of(m_capabilities.begin(), m_capabilities.end(), [&](const std::string& capability) {
        const std::string keyword = capability.substr(0, capability.find(' '));
        return keyword.size() == extension.size() &&
               std::equal(keyword.begin(), keyword.end(), extension.begin(),
                          [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
    });
}

// Asks OnGetData for lines from 1 on until it sets more to false; the line handed over in that
// last call is not used. MailFrom and ComposeMessage each read the body through this, so the
// handler must give the same lines both times. Without a handler the body is empty.
std::vector<std::string> TSmtpClient::BodyLines() const
{
    std::vector<std::string> body;
    bool more = true;
    for (int n = 1; OnGetData; ++n) {
        std::string line;
        OnGetData(n, line, kSmtpLineBufferLength, more);
        if (!more)
            break;
        // The length counts a terminator, so one byte less is kept. The cut is made before the
        // text is split, so it applies to all that one call delivers.
        if (line.size() >= kSmtpLineBufferLength)
            line.resize(kSmtpLineBufferLength - 1);
        for (std::string& piece : SplitLines(line))
            body.push_back(std::move(piece));
    }
    return body;
}

void TSmtpClient::MailFrom()
{
    if (!Begin(TSmtpRequest::MailFrom))
        return;
    // An 8-bit body goes as it is only to a server that takes it (RFC 6152),
    // else in quoted-printable.
    const std::vector<std::string> body = BodyLines();
    // Kept for ComposeMessage, which runs at Data and must encode the body as it was declared to
    // the server here. An ASCII body needs no declaration even when the server offers one.
    m_eightBitBody = Offers("8BITMIME") && !std::all_of(body.begin(), body.end(), IsAscii);
    const std::string command = "MAIL FROM:<" + AddressOf(FromName) + ">" + (m_eightBitBody ? " BODY=8BITMIME" : "");
    Send(command, command);
}

void TSmtpClient::RcptTo()
{
    if (!Begin(TSmtpRequest::RcptTo))
        return;
    // The list is taken once, so a change to RcptName during the request cannot shift the numbers
    // given to OnRcptToError. SendNextRecipient needs m_recipient to lie within it.
    m_addresses = RecipientAddresses();
    m_recipient = 0;
    m_firstRefusal = 0;
    m_firstRefusalText.clear();
    if (m_addresses.empty())
        return FinishLater(TSmtpRequest::RcptTo, smtpErrorNoRecipient, "No recipient address");
    SendNextRecipient();
}

void TSmtpClient::SendNextRecipient()
{
    const std::string command = "RCPT TO:<" + m_addresses[m_recipient] + ">";
    Send(command, command);
}

void TSmtpClient::Data()
{
    if (!Begin(TSmtpRequest::Data))
        return;
    m_message.clear();
    // The message is complete before DATA goes out, so an attachment that cannot be read ends the
    // request before the server waits for text. In that case ComposeMessage has already queued the
    // report.
    if (ComposeMessage(m_message))
        Send("DATA", "DATA");
}

void TSmtpClient::Quit()
{
    if (Begin(TSmtpRequest::Quit))
        Send("QUIT", "QUIT");
}

// Builds the message as a list of lines, then writes them with dots stuffed and the closing dot
// behind them. All attachments are opened before the first line is made and held in memory whole.
// On false the request has already been ended through FinishLater.
bool TSmtpClient::ComposeMessage(QByteArray& message)
{
    std::vector<std::string> body = BodyLines();
    std::vector<std::pair<std::string, QByteArray>> files;
    for (const std::string& path : EmailFiles) {
        QFile file(ToQString(path));
        if (!file.open(QIODevice::ReadOnly))
        {
            FinishLater(TSmtpRequest::Data, smtpErrorAttachment, "Cannot read the attachment " + path);
            return false;
        }
        files.emplace_back(FromQString(QFileInfo(file).fileName()), file.readAll());
    }

    // 7-bit text goes as it is; 8-bit text as declared in MAIL FROM, or in
    // quoted-printable.
    const bool eightBit = !std::all_of(body.begin(), body.end(), IsAscii);
    // Three cases: all ASCII is 7bit; otherwise 8bit if MailFrom declared it, else
    // quoted-printable, and the body is then replaced by its encoded lines just below.
    const char* encoding = !eightBit ? "7bit" : m_eightBitBody ? "8bit" : "quoted-printable";
    if (eightBit && !m_eightBitBody) {
        std::vector<std::string> encoded;
        for (const std::string& line : body)
            for (std::string& piece : QuotedPrintable(line))
                encoded.push_back(std::move(piece));
        body = std::move(encoded);
    }
    const std::string textType = "Content-Type: text/plain; charset=windows-1252";
    const std::string textEncoding = std::string("Content-Transfer-Encoding: ") + encoding;

    std::vector<std::string> lines;
    lines.push_back("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toStdString());
    lines.push_back(FoldedList("From", HdrFrom));
    // The address headers come from HdrTo and HdrCc alone, while delivery follows RcptName. An
    // address found only there gets the mail without being named in it.
    if (!HdrTo.empty())
        lines.push_back(FoldedList("To", HdrTo));
    if (!HdrCc.empty())
        lines.push_back(FoldedList("Cc", HdrCc));
    lines.push_back(UnstructuredHeader("Subject", HdrSubject));
    if (const char* priority = PriorityHeader(Priority))
        lines.push_back(std::string("X-Priority: ") + priority);
    lines.push_back("MIME-Version: 1.0");
    std::string boundary;
    if (files.empty()) {
        lines.push_back(textType);
        lines.push_back(textEncoding);
        // The empty line ends the header; whatever follows is body.
        lines.emplace_back();
        lines.insert(lines.end(), body.begin(), body.end());
    } else {
        // The random number keeps the separator from meeting a body line by chance, and "=_"
        // cannot occur in quoted-printable or Base64 text.
        boundary = "----=_Part_" + std::to_string(QRandomGenerator::global()->generate64());
        lines.push_back("Content-Type: multipart/mixed; boundary=\"" + boundary + "\"");
        // A multipart is labelled for the widest part it holds (RFC 2045,
        // 6.4): the attachments go in Base64, so only an 8-bit text makes it
        // 8bit; without a label it reads as 7bit.
        if (eightBit && m_eightBitBody)
            lines.push_back(textEncoding);
        lines.emplace_back();
        // Text before the first separator is passed over by MIME readers and seen only in programs
        // that do not know MIME.
        lines.push_back("This is a multi-part message in MIME format.");
        lines.push_back("--" + boundary);
        lines.push_back(textType);
        lines.push_back(textEncoding);
        lines.emplace_back();
        lines.insert(lines.end(), body.begin(), body.end());
        for (const auto& [name, bytes] : files) {
            lines.push_back("--" + boundary);
            lines.push_back("Content-Type: application/octet-stream;" + NameParameter("name", name));
            lines.push_back("Content-Transfer-Encoding: base64");
            lines.push_back("Content-Disposition: attachment;" + NameParameter("filename", name));
            lines.emplace_back();
            const QByteArray encoded = bytes.toBase64();
            // 100 bytes become 136 Base64 characters, on lines of 76 and 60. An empty file adds no
            // line.
            for (qsizetype at = 0; at < encoded.size(); at += 76)
                lines.push_back(encoded.mid(at, 76).toStdString());
        }
        lines.push_back("--" + boundary + "--");
    }
    // Folded headers and name parameters are single entries with line breaks inside. Splitting
    // them here gives each line its own dot test and CRLF.
    for (const std::string& line : lines)
        for (const std::string& piece : SplitLines(line))
            AppendStuffed(message, piece);
    // The closing dot is added directly; AppendStuffed would double it, and the server would go on
    // waiting for the end.
    message += ".\r\n";
    return true;
}

void TSmtpClient::ReadReplies()
{
    if (!m_socket)
        return;
    // Data may arrive as part of a line or as several replies at once. It is gathered here and
    // only complete lines are taken out, so the rest waits for the next call.
    m_received += m_socket->readAll();
    if (m_timer.isActive())
        m_timer.start(SmtpTimings().ReplyTimeout);
    qsizetype end;
    // The socket is tested on every round because a handler called for the last line may have
    // ended the session.
    while (m_socket && (end = m_received.indexOf('\n')) >= 0) {
        std::string line = m_received.left(end).toStdString();
        m_received.remove(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (OnDisplay)
            OnDisplay("< " + line);
        // The display handler may have called Abort.
        if (!m_socket)
            return;
        int code = 0;
        // Three digits must open the line, then nothing, a blank or a hyphen. "25 " stops after
        // two digits, "-12" converts but lies below 100, and "2500" fails on its fourth character.
        const auto [codeEnd, failure] = std::from_chars(line.data(), line.data() + std::min<std::size_t>(3, line.size()), code);
        const bool valid = failure == std::errc() && codeEnd == line.data() + 3 && code >= 100 &&
                           (line.size() == 3 || line[3] == ' ' || line[3] == '-');
        if (!valid) {
            if (m_request != TSmtpRequest::None)
                FinishWithText(smtpErrorBadReply, "Invalid reply from the server: " + line);
            else
                DropConnection();
            return;
        }
        m_replyLines.push_back(line);
        // A hyphen after the code means that more lines of this reply follow; the line with a
        // blank or nothing there is the last and sets off ReplyReceived.
        if (line.size() > 3 && line[3] == '-')
            continue;
        if (m_request == TSmtpRequest::None) {
            // Nothing was asked: a server closing the session (421) is seen
            // when the next request fails.
            m_replyLines.clear();
            continue;
        }
        ReplyReceived(code);
    }
    // With the socket still in place, only an unfinished line is left in m_received at this point.
    if (m_socket && m_received.size() > kMaxReplyBytes && m_request != TSmtpRequest::None)
        FinishWithText(smtpErrorBadReply, "Reply from the server too long");
}

void TSmtpClient::ReplyReceived(int code)
{
    m_errorMessage = m_replyLines.back();
    // Any code outside 200 to 299 is passed on as the error, and an error makes Finish drop the
    // connection. The cases below single out the codes that ask for more, such as 334 and 354.
    const bool ok = code >= 200 && code < 300;
    const auto finishByCode = [&] { Finish(ok ? 0 : static_cast<std::uint16_t>(code)); };
    switch (m_request) {
    case TSmtpRequest::Quit:
        if (ok) {
            // The session is over: the socket closes on its own, and what it
            // reports while closing is no concern of any request.
            disconnect(m_socket, nullptr, this, nullptr);
            // Taken out of m_socket before the request ends, so OnRequestDone can connect again at
            // once with a new socket while this one closes and frees itself.
            QSslSocket* socket = m_socket;
            m_socket = nullptr;
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
        }
        return finishByCode();
    case TSmtpRequest::Connect:
    case TSmtpRequest::Helo:
    case TSmtpRequest::MailFrom:
        return finishByCode();
    case TSmtpRequest::Ehlo:
        if (ok) {
            m_capabilities.clear();
            // The first line is the server's greeting, so the list starts at the second. "250-AUTH
            // PLAIN" loses its first four characters and gives "AUTH PLAIN"; a bare "250" gives an
            // empty text, as the start is held to the line's length.
            for (std::size_t i = 1; i < m_replyLines.size(); ++i)
                m_capabilities.push_back(m_replyLines[i].substr(std::min<std::size_t>(4, m_replyLines[i].size())));
        }
        return finishByCode();
    case TSmtpRequest::StartTls:
        if (code != 220)
            return Finish(static_cast<std::uint16_t>(code));
        if (!m_received.isEmpty())
            // Bytes sent before the handshake could pose as replies of the
            // encrypted session.
            return FinishWithText(smtpErrorBadReply, "Data after the STARTTLS reply");
        return StartEncryption();
    case TSmtpRequest::Auth:
        // LOGIN asks twice: the first 334 is answered with the user, the second with the password,
        // without reading what the prompt says. A third 334, or one after PLAIN, ends the request
        // as an error.
        if (!m_loginByPlain && m_phase < 2 && code == 334) {
            const std::string& secret = m_phase++ == 0 ? Username : Password;
            return Send(ToBase64(secret), "********");
        }
        return finishByCode();
    case TSmtpRequest::RcptTo: {
        if (!ok) {
            // A refusal does not stop the request: the remaining recipients are still asked, and
            // the first refusal's code and text are kept for the end.
            if (m_firstRefusal == 0) {
                m_firstRefusal = static_cast<std::uint16_t>(code);
                m_firstRefusalText = m_errorMessage;
            }
            ++m_callbackDepth;
            if (OnRcptToError)
                OnRcptToError(static_cast<std::uint16_t>(code), static_cast<int>(m_recipient));
            --m_callbackDepth;
            if (m_request != TSmtpRequest::RcptTo)
                return; // aborted by the handler
        }
        if (++m_recipient < m_addresses.size())
            return SendNextRecipient();
        // One refused recipient is enough to end with an error, even if others were accepted, and
        // the error drops the session before any message is sent.
        if (m_firstRefusal != 0)
            return FinishWithText(m_firstRefusal, m_firstRefusalText);
        return Finish(0);
    }
    case TSmtpRequest::Data:
        // Two replies are awaited: 354 lets the message go out, and the next one says whether the
        // server took it. The message does not go through Send, so the reply lines and the timer
        // are reset here.
        if (m_phase == 0) {
            if (code != 354)
                return Finish(static_cast<std::uint16_t>(code));
            m_phase = 1;
            m_replyLines.clear();
            m_socket->write(m_message);
            m_message.clear();
            m_timer.start(SmtpTimings().ReplyTimeout);
            return;
        }
        return finishByCode();
    default:
        return finishByCode();
    }
}

void TSmtpClient::StartEncryption()
{
    m_phase = 1;
    // The certificate must be valid and made out to Host as the caller wrote it. CaCertificates
    // are added to the default authorities, not put in their place. This is set before the
    // handshake starts; the request then ends in the encrypted handler or in SocketFailed.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.addCaCertificates(CaCertificates);
    m_socket->setSslConfiguration(configuration);
    m_socket->setPeerVerifyName(ToQString(Host));
    m_timer.start(SmtpTimings().ReplyTimeout);
    if (OnDisplay)
        OnDisplay("Starting TLS");
    m_socket->startClientEncryption();
}

void TSmtpClient::SocketFailed()
{
    if (!m_socket)
        return;
    if (m_request == TSmtpRequest::None) {
        // The server closed an idle session (after QUIT, say).
        DropConnection();
        return;
    }
    // The error and its text are read before the request is finished, as finishing drops the
    // socket. For a refused certificate the collected texts tell more than the socket's own.
    const QAbstractSocket::SocketError error = m_socket->error();
    if (error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError ||
        error == QAbstractSocket::SslInvalidUserDataError)
        return FinishWithText(smtpErrorTls, "TLS refused: " + (m_tlsErrors.empty() ? FromQString(m_socket->errorString())
                                                                                  : m_tlsErrors));
    // The code for socket errors that the switch does not name.
    std::uint16_t code = kSocketConnectionAborted;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        code = kSocketConnectionRefused;
        break;
    case QAbstractSocket::RemoteHostClosedError:
        code = kSocketConnectionReset;
        break;
    case QAbstractSocket::HostNotFoundError:
        code = kSocketHostNotFound;
        break;
    case QAbstractSocket::SocketTimeoutError:
        code = kSocketTimedOut;
        break;
    case QAbstractSocket::NetworkError:
        code = kSocketHostUnreachable;
        break;
    default:
        break;
    }
    FinishWithText(code, SocketErrorText(code));
}

// The time measured is silence, not the whole request: the timer starts again with each command
// and with bytes sent or received.
void TSmtpClient::TimedOut()
{
    if (m_request != TSmtpRequest::None)
        FinishWithText(kSocketTimedOut, SocketErrorText(kSocketTimedOut));
}
