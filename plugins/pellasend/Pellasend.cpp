// Pellasend: the SMS plug-in of the HUMAN Mobile service.
#include "plugins/frame/DadosBase.h"
#include "plugins/pellasend/DadosHuman.h"

const GatewayDescription& ThisGateway()
{
    // The local static is built on the first call and shared by later ones. Its last member makes
    // a new DadosHuman that the caller owns.
    static const GatewayDescription gateway{
        "1.1",
        "HUMAN Mobile",
        "Plugin de comunica\xE7\xE3o SMS da HUMAN Mobile",
        "sms.pellasend",
        2,
        1,
        "SENHA",
        0xC8102E,
        0xFFFFFF,
        [](SmsHandle handle) -> std::unique_ptr<DadosBase> { return std::make_unique<DadosHuman>(handle); }};
    return gateway;
}
