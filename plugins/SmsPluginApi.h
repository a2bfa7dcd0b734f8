/*
 * The SMS plug-in interface: the only thing the viewer and an SMS plug-in
 * library share. Plain C, fixed-size types, no memory crosses it that the
 * other side must free.
 *
 * Rules every plug-in keeps:
 * - Input texts are zero-terminated 8-bit Windows-1252 texts owned by the
 *   caller and only read during the call.
 * - Output texts go into a buffer owned by the caller with a capacity: the
 *   plug-in copies at most min(capacity, text length) bytes and writes no
 *   terminating zero; a capacity of 0 or less copies nothing. The caller
 *   zeroes its buffer first and passes one less than its size.
 * - A boolean result is one byte: 1 true, 0 false.
 * - The instance handle is a 32-bit value the caller chooses; the plug-in
 *   keeps one instance per handle from Init to ClearMemory.
 * - No exception or signal of the plug-in's own leaves an export; a failure
 *   is a false result and a GetError text.
 * - Every function is called from the caller's main thread, one at a time.
 */
#ifndef TAVROL_SMS_PLUGIN_API_H
#define TAVROL_SMS_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define SMS_PLUGIN_EXPORT __declspec(dllexport)
#define SMS_PLUGIN_CALL __stdcall
#else
#define SMS_PLUGIN_EXPORT __attribute__((visibility("default")))
#define SMS_PLUGIN_CALL
#endif

typedef uint32_t SmsHandle;
typedef uint8_t SmsBool;

/*
 * The caller's stream object of GetIcon: the plug-in calls write with the
 * bytes of its picture (a Windows BMP file, 64 x 64 pixels, 24 bits per
 * pixel), as often as it likes, during the GetIcon call only. write returns
 * the number of bytes taken. The caller owns the sink and what it collects.
 */
typedef struct SmsByteSink {
    void* context;
    int32_t (*write)(void* context, const void* bytes, int32_t count);
} SmsByteSink;

/* The export table, by name. The viewer requires every export but SetSkin,
 * GetIcon and ShowConfig. */
typedef void(SMS_PLUGIN_CALL* SmsInitFn)(SmsHandle handle, const char* language);
typedef void(SMS_PLUGIN_CALL* SmsSetSkinFn)(SmsHandle handle, const void* bytes, int32_t count);
typedef void(SMS_PLUGIN_CALL* SmsGetIconFn)(SmsByteSink* stream);
typedef SmsBool(SMS_PLUGIN_CALL* SmsSendSMSFn)(SmsHandle handle, const char* message, const char* phone);
typedef void(SMS_PLUGIN_CALL* SmsGetErrorFn)(SmsHandle handle, char* buffer, int32_t capacity);
typedef void(SMS_PLUGIN_CALL* SmsShowConfigFn)(SmsHandle handle);
typedef void(SMS_PLUGIN_CALL* SmsSetDataFn)(SmsHandle handle, const char* key, const char* value);
typedef void(SMS_PLUGIN_CALL* SmsGetDataFn)(SmsHandle handle, int32_t index, char* name, int32_t nameCapacity,
                                            char* value, int32_t valueCapacity);
typedef int32_t(SMS_PLUGIN_CALL* SmsGetDataCountFn)(void);
typedef void(SMS_PLUGIN_CALL* SmsClearMemoryFn)(SmsHandle handle);
typedef void(SMS_PLUGIN_CALL* SmsIdentityFn)(char* buffer, int32_t capacity);

#ifdef SMS_PLUGIN_IMPLEMENTATION
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL Init(SmsHandle handle, const char* language);
SMS_PLUGIN_EXPORT SmsBool SMS_PLUGIN_CALL SendSMS(SmsHandle handle, const char* message, const char* phone);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL GetError(SmsHandle handle, char* buffer, int32_t capacity);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL SetData(SmsHandle handle, const char* key, const char* value);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL GetData(SmsHandle handle, int32_t index, char* name, int32_t nameCapacity,
                                               char* value, int32_t valueCapacity);
SMS_PLUGIN_EXPORT int32_t SMS_PLUGIN_CALL GetDataCount(void);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL ClearMemory(SmsHandle handle);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL GetDllVersion(char* buffer, int32_t capacity);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL GetDllAutor(char* buffer, int32_t capacity);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL GetDllName(char* buffer, int32_t capacity);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL GetDllDesc(char* buffer, int32_t capacity);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL GetDllId(char* buffer, int32_t capacity);
#ifndef SMS_PLUGIN_WITHOUT_WINDOW
/* Only the gateway plug-ins, which have a configuration window. */
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL SetSkin(SmsHandle handle, const void* bytes, int32_t count);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL GetIcon(SmsByteSink* stream);
SMS_PLUGIN_EXPORT void SMS_PLUGIN_CALL ShowConfig(SmsHandle handle);
#endif
#endif

#ifdef __cplusplus
}
#endif

#endif
