/*
 * Posts a SOAP envelope over HTTPS and reduces whatever comes back to one reply: a result text, or
 * an error text ready to be shown. PostSoap sets up a curl handle for the call, Collect gathers
 * the body up to a cap, and ReadSoapReply takes the result or fault out of the XML. Transport
 * failures are sorted out before the HTTP status, and the status before the body, so the error
 * names the earliest cause. XmlEscape is for callers that put values into an envelope.
 */
#include "plugins/frame/SoapClient.h"

#include "platform/Registry.h"

#include <QString>
#include <QXmlStreamReader>

#include <curl/curl.h>

#include <charconv>
#include <memory>

namespace {

constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";

// The whole text must be a positive number: "60000" is taken, while "60000ms", "0", "-5" and an
// empty text give the fallback. Zero must not get through, because curl reads a total timeout of 0
// as no limit.
long MillisecondsSetting(const char* name, long fallback)
{
    const std::string text = ReadMachineSetting(name, "");
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value <= 0)
        return fallback;
    return value;
}

struct Received {
    std::string body;
    bool tooLarge = false;
};

size_t Collect(char* data, size_t size, size_t count, void* context)
{
    auto* received = static_cast<Received*>(context);
    const size_t bytes = size * count;
    // Checked before appending, so the body never grows past the cap. The flag lets PostSoap tell
    // this stop from a real transfer failure.
    if (received->body.size() + bytes > kSoapReplyCap) {
        received->tooLarge = true;
        return 0; // makes curl stop with a write error
    }
    received->body.append(data, bytes);
    return bytes;
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

// False means a control character that XML 1.0 cannot carry even as a reference; the output then
// holds just the part before it. Bytes from 0x80 up pass unchanged, so the value must already be
// in the envelope's encoding.
bool XmlEscape(const std::string& value, std::string* escaped)
{
    escaped->clear();
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': *escaped += "&amp;"; break;
        case '<': *escaped += "&lt;"; break;
        case '>': *escaped += "&gt;"; break;
        case '"': *escaped += "&quot;"; break;
        case '\'': *escaped += "&apos;"; break;
        // An XML parser turns a literal carriage return into a line feed; the reference preserves
        // it.
        case '\r': *escaped += "&#13;"; break;
        default:
            if (byte < 0x20 && c != '\t' && c != '\n')
                return false;
            *escaped += c;
        }
    }
    return true;
}

SoapReply ReadSoapReply(const std::string& body)
{
    SoapReply reply;
    QXmlStreamReader xml(QByteArray::fromStdString(body));
    const QString envelopeNs = QString::fromLatin1(kEnvelopeNs);
    // Envelope, Body, the operation's element (or Fault), its first child.
    int depth = 0;
    bool inBody = false, inFault = false, haveResult = false;
    int resultDepth = -1;
    QString faultString, result;
    bool sawEnvelope = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Refusing the declaration here ends the reading before any entity it declares could be
        // expanded in the content.
        if (token == QXmlStreamReader::DTD) {
            reply.Error = "the gateway's reply holds a document type declaration";
            return reply;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                if (xml.namespaceUri() != envelopeNs || xml.name() != QLatin1String("Envelope")) {
                    reply.Error = "the gateway's reply is not a SOAP envelope";
                    return reply;
                }
                sawEnvelope = true;
            } else if (depth == 2 && xml.namespaceUri() == envelopeNs && xml.name() == QLatin1String("Body")) {
                inBody = true;
            } else if (depth == 3 && inBody && !haveResult && !inFault && resultDepth < 0) {
                // The first element in Body decides how the rest is read. For Envelope / Body /
                // SendResponse / SendResult the depths are 1 to 4, so resultDepth becomes 4 and
                // the text of SendResult is the result. Operation and result names are not
                // checked.
                if (xml.namespaceUri() == envelopeNs && xml.name() == QLatin1String("Fault"))
                    inFault = true;
                else
                    resultDepth = 4;
            } else if (depth == 4 && inFault && xml.name() == QLatin1String("faultstring")) {
                faultString = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has already consumed the end tag, so the EndElement branch will
                // not see it and the depth must be lowered here. The same holds for the result
                // below.
                --depth;
            } else if (depth == resultDepth && !haveResult) {
                result = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                haveResult = true;
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2)
                inBody = false;
            --depth;
        }
    }
    // atEnd() is also true after a parse error, so a truncated reply leaves the loop normally and
    // is caught here, even if a result had been read.
    if (xml.hasError() || !sawEnvelope) {
        reply.Error = "the gateway's reply is not well-formed XML (" + Utf8(xml.errorString()) + ")";
        return reply;
    }
    // A fault without a faultstring is still a fault, reported with an empty text after the colon.
    if (inFault || !faultString.isNull()) {
        reply.Error = "the gateway answered with a SOAP fault: " + Utf8(faultString);
        return reply;
    }
    // An empty result element counts as a result and gives an empty text; this is for a reply with
    // no such element.
    if (!haveResult) {
        reply.Error = "the gateway's reply holds no result";
        return reply;
    }
    reply.Ok = true;
    reply.Result = Utf8(result);
    return reply;
}

SoapReply PostSoap(const std::string& endpoint, const std::string& soapAction, const std::string& envelope)
{
    SoapReply reply;
    // Runs once, at the first call, and its outcome is kept: after a failure every later call
    // reports that the client could not start.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(initialised ? curl_easy_init() : nullptr,
                                                             &curl_easy_cleanup);
    if (!curl) {
        reply.Error = "the HTTP client could not start";
        return reply;
    }
    const std::string action = "SOAPAction: \"" + soapAction + "\"";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    headers = curl_slist_append(headers, action.c_str());
    // A header name without a value removes the header: curl would otherwise send Expect:
    // 100-continue with larger posts and wait for the server's go-ahead.
    headers = curl_slist_append(headers, "Expect:");
    // curl does not copy the list, so it has to live until the transfer is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);
    const std::string caFile = ReadMachineSetting("SmsGatewayCaFile", "");
    char errorText[CURL_ERROR_SIZE] = {};
    Received received;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, endpoint.c_str());
    // Only HTTPS, also across redirects (which are not followed anyway).
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would reach into the host process.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
    const long total = MillisecondsSetting("SmsGatewayTimeoutMs", 60000);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, MillisecondsSetting("SmsGatewayConnectTimeoutMs", 15000));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, total);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // curl keeps just the pointer, so the envelope must stay unchanged until perform returns. The
    // explicit size below spares it from looking for a terminating zero.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, envelope.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(handle);
    // Comes before the checks of the code, because the stop in Collect also arrives as a curl
    // error and would be reported as an unreachable gateway.
    if (received.tooLarge) {
        reply.Error = "the gateway's reply is larger than " + std::to_string(kSoapReplyCap / 1024) + " KiB";
        return reply;
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        reply.Error = "the gateway did not answer within " + std::to_string(total) + " ms";
        return reply;
    }
    if (code != CURLE_OK) {
        // curl may leave the buffer empty for some errors; the general text for the code then
        // stands in.
        reply.Error = std::string("the gateway could not be reached: ") +
                      (errorText[0] ? errorText : curl_easy_strerror(code));
        return reply;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // A SOAP 1.1 fault comes with status 500 and an envelope; read it.
    if (status != 200 && status != 500) {
        reply.Error = "the gateway answered with HTTP status " + std::to_string(status);
        return reply;
    }
    reply = ReadSoapReply(received.body);
    // With status 500 a fault's own text is kept, but a parsing complaint, say about an HTML error
    // page, gives way to the status. rfind from position 0 tests for the prefix, which must match
    // the wording in ReadSoapReply.
    if (!reply.Ok && status == 500 && reply.Error.rfind("the gateway answered with a SOAP fault", 0) != 0)
        reply.Error = "the gateway answered with HTTP status 500";
    return reply;
}
