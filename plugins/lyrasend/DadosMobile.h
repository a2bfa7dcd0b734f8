#pragma once

#include "plugins/frame/DadosBase.h"

#include <cstdint>
#include <string>

// Lyrasend's instance record: the gateway credential (the secret item) and
// the two user names the MPGateway service files each message under.
class DadosMobile : public DadosBase {
public:
    explicit DadosMobile(SmsHandle handle) : DadosBase(handle) {}

    std::string GetValue(std::int32_t index) const override;
    std::string GetName(std::int32_t index) const override;
    void SetValue(const std::string& key, const std::string& value) override;
    // MPG_Send_SMS with the items, the phone number unchanged and
    // Send_Project "n"; true for result code 0. A failed send sets LastError
    // to the code's text, or to why the call failed. A successful one leaves
    // LastError as it was.
    bool SendSMS(const std::string& message, const std::string& phone) override;
    const std::string& ErrorText() const override { return LastError; }
    void ShowConfig() override;
    std::string& LanguageText() override { return Language; }
    TMemoryStream& SkinStream() override { return Skin; }

    // The text of a result code of MPG_Send_SMS; "" for codes without one.
    static std::string ReplyCodeText(std::int32_t code);
    // A reply read as a whole as a signed decimal (leading blanks allowed);
    // -999 when it is not one.
    static std::int32_t ReplyCode(const std::string& reply);
    // The SOAP request of MPG_Send_SMS (UTF-8) in the target namespace; false
    // when a value holds a character XML cannot carry.
    static bool BuildRequest(const std::string& ns, const std::string& credencial, const std::string& principal,
                             const std::string& auxiliar, const std::string& mobile, const std::string& message,
                             std::string* envelope);

    std::string Credencial;
    std::string UsuarioPrincipal;
    std::string UsuarioAuxiliar;
    std::string LastError;
    std::string Language;
    TMemoryStream Skin;
};
