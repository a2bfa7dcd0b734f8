#pragma once

#include "plugins/frame/DadosBase.h"

#include <cstdint>
#include <string>

// Pellasend's instance record: the HUMAN Mobile account's user name and
// password (the secret item), and the gateway's reply to the last send.
class DadosHuman : public DadosBase {
public:
    explicit DadosHuman(SmsHandle handle) : DadosBase(handle) {}

    std::string GetValue(std::int32_t index) const override;
    std::string GetName(std::int32_t index) const override;
    void SetValue(const std::string& key, const std::string& value) override;
    // sendSms with the account, the password, the message and the phone
    // number's digits; true when the reply's code is 0. LastReply becomes the
    // reply, whatever it says, or why the call failed.
    bool SendSMS(const std::string& message, const std::string& phone) override;
    const std::string& ErrorText() const override { return LastReply; }
    void ShowConfig() override;
    std::string& LanguageText() override { return Language; }
    TMemoryStream& SkinStream() override { return Skin; }

    // The code in the reply's first three characters; -999 for a reply of
    // three characters or fewer or when they are not a number.
    static std::int32_t ReplyCode(const std::string& reply);
    // The phone number's digits, in their order.
    static std::string Digits(const std::string& phone);
    // The SOAP request of sendSms (UTF-8, remote-procedure-call style);
    // false when a value holds a character XML cannot carry.
    static bool BuildRequest(const std::string& ns, const std::string& requestNs, const std::string& account,
                             const std::string& code, const std::string& message, const std::string& mobile,
                             std::string* envelope);

    std::string NomeUsuario;
    std::string Senha;
    std::string LastReply;
    std::string Language;
    TMemoryStream Skin;
};
