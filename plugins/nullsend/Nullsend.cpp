// The test plug-in: answers every call of the interface and sends nothing.
// It keeps no instances; its one state is the language of the last Init.
#define SMS_PLUGIN_IMPLEMENTATION
#define SMS_PLUGIN_WITHOUT_WINDOW
#include "plugins/SmsPluginApi.h"
#include "plugins/frame/PluginText.h"

#include <string>

namespace {

// PluginLanguageFlag: Portuguese from the library's load until an Init says
// otherwise.
bool g_portuguese = true;

} // namespace

extern "C" {

void Init(SmsHandle, const char* language)
{
    std::string lower = language ? language : "";
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    g_portuguese = lower == "pt-br";
}

SmsBool SendSMS(SmsHandle, const char*, const char*)
{
    return 1;
}

void GetError(SmsHandle, char*, std::int32_t) {}

void SetData(SmsHandle, const char*, const char*) {}

void GetData(SmsHandle, std::int32_t, char*, std::int32_t, char*, std::int32_t) {}

std::int32_t GetDataCount(void)
{
    return 0;
}

void ClearMemory(SmsHandle) {}

void GetDllVersion(char* buffer, std::int32_t capacity)
{
    CopyPluginText("1.0", buffer, capacity);
}

void GetDllAutor(char* buffer, std::int32_t capacity)
{
    CopyPluginText("Quorvel Controls", buffer, capacity);
}

void GetDllName(char* buffer, std::int32_t capacity)
{
    CopyPluginText("Fake plugin", buffer, capacity);
}

void GetDllDesc(char* buffer, std::int32_t capacity)
{
    CopyPluginText(g_portuguese ? "Plugin que n\xE3o envia SMS!" : "Plugin that do not send SMS!", buffer, capacity);
}

void GetDllId(char* buffer, std::int32_t capacity)
{
    CopyPluginText("sms.fake_to_test", buffer, capacity);
}

} // extern "C"
