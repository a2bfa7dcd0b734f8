// Lyrasend: the SMS plug-in of the MPGateway service.
#include "plugins/frame/DadosBase.h"
#include "plugins/lyrasend/DadosMobile.h"

const GatewayDescription& ThisGateway()
{
    // The local static is built once, on the first call, so later calls return the same object.
    // Its last member makes a new DadosMobile that the caller owns.
    static const GatewayDescription gateway{
        "1.0",
        "Lyra Send",
        "Plugin de comunica\xE7\xE3o SMS da Lyra Send",
        "sms.lyrasend",
        3,
        0,
        "CREDENCIAL",
        0x1F5FA8,
        0xFFFFFF,
        [](SmsHandle handle) -> std::unique_ptr<DadosBase> { return std::make_unique<DadosMobile>(handle); }};
    return gateway;
}
