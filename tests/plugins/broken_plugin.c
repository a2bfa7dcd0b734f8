/* A plug-in that lacks GetDllAutor, which the viewer requires but never
 * calls: the host must leave it out. Otherwise it answers like the test
 * plug-in. */
#include "plugins/SmsPluginApi.h"

#include <string.h>

#define EXPORT SMS_PLUGIN_EXPORT

static void copy(const char* text, char* buffer, int32_t capacity)
{
    size_t n = strlen(text);
    if (capacity <= 0 || !buffer)
        return;
    if (n > (size_t)capacity)
        n = (size_t)capacity;
    memcpy(buffer, text, n);
}

EXPORT void Init(SmsHandle handle, const char* language) {}
EXPORT SmsBool SendSMS(SmsHandle handle, const char* message, const char* phone) { return 1; }
EXPORT void GetError(SmsHandle handle, char* buffer, int32_t capacity) {}
EXPORT void SetData(SmsHandle handle, const char* key, const char* value) {}
EXPORT void GetData(SmsHandle handle, int32_t index, char* name, int32_t nameCapacity, char* value,
                    int32_t valueCapacity) {}
EXPORT int32_t GetDataCount(void) { return 0; }
EXPORT void ClearMemory(SmsHandle handle) {}
EXPORT void GetDllVersion(char* buffer, int32_t capacity) { copy("0.1", buffer, capacity); }
EXPORT void GetDllName(char* buffer, int32_t capacity) { copy("Broken", buffer, capacity); }
EXPORT void GetDllDesc(char* buffer, int32_t capacity) { copy("No author", buffer, capacity); }
EXPORT void GetDllId(char* buffer, int32_t capacity) { copy("sms.broken", buffer, capacity); }
