/*
 * Sends one SMS through a blocking SOAP call and holds the three account items that go with it.
 * SendSMS reads the endpoint and namespace from the machine settings, BuildRequest turns the
 * Windows-1252 items into a UTF-8 envelope, PostSoap sends it, and ReplyCode reads the result as a
 * number. ReplyCodeText supplies the user's wording for a non-zero code. Each step runs only if
 * the one before succeeded, and texts coming back are converted to Windows-1252 before they are
 * stored or parsed.
 */
#include "plugins/lyrasend/DadosMobile.h"

#include "plugins/frame/DecimalText.h"
#include "plugins/frame/SoapClient.h"
#include "platform/Registry.h"
#include "platform/Win1252.h"


namespace {

// The order must match the cases of GetValue: index 1 is UsuarioPrincipal in both, and ShowConfig
// reads the items by these indexes.
constexpr const char* kNames[] = {"Credencial", "UsuarioPrincipal", "UsuarioAuxiliar"};

} // namespace

std::string DadosMobile::GetValue(std::int32_t index) const
{
    switch (index) {
    case 0: return Credencial;
    case 1: return UsuarioPrincipal;
    case 2: return UsuarioAuxiliar;
    default: return {};
    }
}

std::string DadosMobile::GetName(std::int32_t index) const
{
    // The bound keeps the index inside kNames, so it must grow with the array; 3 or -1 gives an
    // empty name.
    return index >= 0 && index < 3 ? kNames[index] : "";
}

void DadosMobile::SetValue(const std::string& key, const std::string& value)
{
    // Upper-casing makes the key's case irrelevant, so "Credencial" from GetName and "CREDENCIAL"
    // both match. An unknown key changes nothing.
    const std::string upper = AnsiUpperCase(key);
    if (upper == "CREDENCIAL")
        Credencial = value;
    else if (upper == "USUARIOPRINCIPAL")
        UsuarioPrincipal = value;
    else if (upper == "USUARIOAUXILIAR")
        UsuarioAuxiliar = value;
}

std::string DadosMobile::ReplyCodeText(std::int32_t code)
{
    // The two ranges leave out 900, which has its own text in the switch: 850 and 950 return here,
    // 900 falls through.
    if (code >= 800 && code <= 899)
        return "Falha no MPGateway.Contate Lyra Send/Failure MPGateway.Call Lyrasend";
    if (code >= 901 && code <= 999)
        return "Erro no acesso as operadoras.Contate Equipe Lyrasend/Contact customer center";
    switch (code) {
    case 1: return "Credencial Inv\xE1lida/Invalid Credencial";
    case 5: return "Mobile fora do formato-Formato +999(9999)99999999/Invalid phone number - non-standard";
    case 7: return "Flag Send_Project tem que ser S,s or Y,y or N,n/Flag Send_Project must be S,s or Y,y or N,n";
    case 8:
        return "Mensagem ou Nome_Projeto+Msg maior que m\xE1ximo no Pais/Message or Project+Msg higher maximun in "
               "Country";
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows: unsplit, the d of "dito" would become part of the escape. The same holds for the
    // other split texts here.
    case 9: return "Sem cr\xE9" "dito para envio de SMS. Favor repor/Account without funds. Please purchase more credits";
    case 10: return "Gateway Bloqueado/Gateway locked for use";
    case 12: return "Mobile no formato padr\xE3o, mas incorreto/Invalid mobile";
    case 13: return "Mensagem Vazia ou Corpo Inv\xE1lido/Message Body Blank or Invalid";
    case 15: return "Pais sem opera\xE7\xE3o/Country without operation";
    case 16: return "Mobile com tamanho do c\xF3" "digo de \xE1rea inv\xE1lido/Size of area code invalid";
    case 17: return "Operadora n\xE3o autorizada para esta Credencial/Operator not allowed for this Credential";
    case 18: return "Mobile est\xE1 na Lista Negra/Mobile is in the Black List";
    case 900: return "Erro de autentica\xE7\xE3o ou Limite de Seguran\xE7" "a excedido/Authentication Error or Security "
                     "Limitation";
    default: return {};
    }
}

std::int32_t DadosMobile::ReplyCode(const std::string& reply)
{
    std::int32_t code = 0;
    // The fallback is non-zero, so SendSMS counts a reply that is not a number as a failed send.
    return ParseResultCode(reply, &code) ? code : -999;
}

// The envelope is usable only when this returns true: a bad namespace leaves it untouched, but a
// bad field leaves it half built.
bool DadosMobile::BuildRequest(const std::string& ns, const std::string& credencial, const std::string& principal,
                               const std::string& auxiliar, const std::string& mobile, const std::string& message,
                               std::string* envelope)
{
    std::string escapedNs;
    if (!XmlEscape(ns, &escapedNs))
        return false;
    *envelope = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                "<soap:Body><MPG_Send_SMS xmlns=\"" +
                escapedNs + "\">";
    // The elements are written in this order. The table holds pointers to avoid copies, and the
    // null one marks the field that takes the constant below.
    const std::pair<const char*, const std::string*> fields[] = {
        {"Credencial", &credencial}, {"Principal_User", &principal}, {"Aux_User", &auxiliar},
        {"Mobile", &mobile},         {"Send_Project", nullptr},      {"Message", &message}};
    static const std::string project = "n";
    for (const auto& [name, value] : fields) {
        std::string escaped;
        // Conversion comes first because XmlEscape expects UTF-8: the byte E9 becomes C3 A9, and
        // then an ampersand becomes an entity.
        if (!XmlEscape(win1252::ToUtf8(value ? *value : project), &escaped))
            return false;
        *envelope += std::string("<") + name + ">" + escaped + "</" + name + ">";
    }
    *envelope += "</MPG_Send_SMS></soap:Body></soap:Envelope>";
    return true;
}

bool DadosMobile::SendSMS(const std::string& message, const std::string& phone)
{
    const std::string endpoint = ReadMachineSetting("LyrasendEndpoint", "");
    const std::string ns = ReadMachineSetting("LyrasendNamespace", "");
    // The namespace is needed as well as the endpoint, since it goes into both the envelope and
    // the SOAP action.
    if (endpoint.empty() || ns.empty()) {
        LastError = "Lyra Send: the gateway's address is not configured (settings LyrasendEndpoint and "
                    "LyrasendNamespace).";
        return false;
    }
    std::string envelope;
    if (!BuildRequest(ns, Credencial, UsuarioPrincipal, UsuarioAuxiliar, phone, message, &envelope)) {
        LastError = "Lyra Send: the message or a setting holds a control character that cannot be sent.";
        return false;
    }
    // The action takes the namespace unescaped because it travels in a header, not in XML: "abc"
    // gives "abc/MPG_Send_SMS".
    const SoapReply reply = PostSoap(endpoint, ns + "/MPG_Send_SMS", envelope);
    if (!reply.Ok) {
        LastError = "Lyra Send: " + win1252::FromUtf8(reply.Error);
        return false;
    }
    // Ok only means that a sound envelope came back; the gateway's verdict is in the number. "0"
    // returns true, while "9" stores the text about missing credit and returns false.
    const std::int32_t code = ReplyCode(win1252::FromUtf8(reply.Result));
    if (code != 0)
        LastError = ReplyCodeText(code);
    return code == 0;
}
