/*
 * Sends one SMS to the HUMAN Mobile gateway through a blocking SOAP call, using the stored user
 * name and password. SendSMS reads three machine settings, reduces the phone number with Digits,
 * has BuildRequest make the UTF-8 envelope and posts it. The gateway's answer is text that starts
 * with a code; it is kept whole in LastReply, and ReplyCode decides from its start whether the
 * send succeeded.
 */
#include "plugins/pellasend/DadosHuman.h"

#include "plugins/frame/DecimalText.h"
#include "plugins/frame/SoapClient.h"
#include "platform/Registry.h"
#include "platform/Win1252.h"

// The indexes must agree with GetName and with ShowConfig, which reads 0 as the user name and 1 as
// the password. Other indexes give an empty string.
std::string DadosHuman::GetValue(std::int32_t index) const
{
    switch (index) {
    case 0: return NomeUsuario;
    case 1: return Senha;
    default: return {};
    }
}

std::string DadosHuman::GetName(std::int32_t index) const
{
    switch (index) {
    case 0: return "NomeUsuario";
    case 1: return "Senha";
    default: return {};
    }
}

void DadosHuman::SetValue(const std::string& key, const std::string& value)
{
    // The comparison ignores case, and a key that matches neither item is dropped.
    const std::string upper = AnsiUpperCase(key);
    if (upper == "NOMEUSUARIO")
        NomeUsuario = value;
    else if (upper == "SENHA")
        Senha = value;
}

std::int32_t DadosHuman::ReplyCode(const std::string& reply)
{
    std::int32_t code = 0;
    // The code must be followed by more text: "000 ok" gives 0, but a bare "000" has only three
    // characters and gives -999. Anything after the third character is not examined.
    if (reply.size() <= 3 || !ParseResultCode(std::string_view(reply).substr(0, 3), &code))
        return -999;
    return code;
}

std::string DadosHuman::Digits(const std::string& phone)
{
    std::string digits;
    // Signs, blanks and brackets drop out: "+12 (34) 56-78" becomes "12345678".
    for (const char c : phone)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

bool DadosHuman::BuildRequest(const std::string& ns, const std::string& requestNs, const std::string& account,
                              const std::string& code, const std::string& message, const std::string& mobile,
                              std::string* envelope)
{
    std::string escapedNs, escapedRequestNs;
    // Both namespaces are checked before the envelope is assigned, so a bad one leaves it
    // untouched. A bad field further down leaves it half built, to be used only on true.
    if (!XmlEscape(ns, &escapedNs) || !XmlEscape(requestNs, &escapedRequestNs))
        return false;
    *envelope = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                "<NS1:sendSms xmlns:NS1=\"" +
                escapedNs +
                "\">"
                "<sendSmsRequest xsi:type=\"NS2:SendSmsRequest\" xmlns:NS2=\"" +
                escapedRequestNs + "\">";
    // The table below holds pointers, so the empty value needs a named object that outlives it.
    static const std::string empty;
    const std::pair<const char*, const std::string*> fields[] = {{"account", &account}, {"code", &code},
                                                                 {"msg", &message},     {"from", &empty},
                                                                 {"mobile", &mobile},   {"id", &empty}};
    for (const auto& [name, value] : fields) {
        std::string escaped;
        // XmlEscape expects UTF-8, so the Windows-1252 value is converted before it is escaped.
        if (!XmlEscape(win1252::ToUtf8(*value), &escaped))
            return false;
        *envelope += std::string("<") + name + " xsi:type=\"xsd:string\">" + escaped + "</" + name + ">";
    }
    *envelope += "<schedule xsi:type=\"xsd:dateTime\" xsi:nil=\"true\"/>"
                 "<callbackOption xsi:type=\"xsd:int\">0</callbackOption>"
                 "</sendSmsRequest></NS1:sendSms></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return true;
}

bool DadosHuman::SendSMS(const std::string& message, const std::string& phone)
{
    const std::string endpoint = ReadMachineSetting("PellasendEndpoint", "");
    const std::string ns = ReadMachineSetting("PellasendNamespace", "");
    const std::string requestNs = ReadMachineSetting("PellasendRequestNamespace", "");
    // Two namespaces are needed because the operation and its request type are declared in
    // different ones.
    if (endpoint.empty() || ns.empty() || requestNs.empty()) {
        LastReply = "HUMAN Mobile: the gateway's address is not configured (settings PellasendEndpoint, "
                    "PellasendNamespace and PellasendRequestNamespace).";
        return false;
    }
    std::string envelope;
    // The user name travels as "account" and the password as "code".
    if (!BuildRequest(ns, requestNs, NomeUsuario, Senha, message, Digits(phone), &envelope)) {
        LastReply = "HUMAN Mobile: the message or a setting holds a control character that cannot be sent.";
        return false;
    }
    const SoapReply reply = PostSoap(endpoint, "", envelope);
    if (!reply.Ok) {
        LastReply = "HUMAN Mobile: " + win1252::FromUtf8(reply.Error);
        return false;
    }
    // Conversion comes before parsing so that each character is one byte and ReplyCode's first
    // three bytes are the first three characters.
    LastReply = win1252::FromUtf8(reply.Result);
    return ReplyCode(LastReply) == 0;
}
