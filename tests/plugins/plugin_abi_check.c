/*
 * Loads one SMS plug-in library with dlopen, as the viewer does, binds its
 * exports by name and calls every one of them with small and exact buffer
 * capacities, checking that nothing is written beyond the capacity given
 * and that what is written is the start of the whole text.
 *
 *     plugin_abi_check <absolute path of the .so> gateway|null
 *
 * Exits 0 when every check holds; prints each failure.
 */
#include "plugins/SmsPluginApi.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define GUARD 0xA5
#define BUFFER 600
#define SLACK 16

static int failures = 0;

static void fail(const char* what, const char* detail)
{
    printf("FAIL %s: %s\n", what, detail);
    ++failures;
}

/* A buffer of BUFFER bytes plus slack, all guard bytes. */
static void guard(unsigned char* buffer)
{
    memset(buffer, GUARD, BUFFER + SLACK);
}

/* Checks that the call wrote at most capacity bytes, each equal to the
 * start of the whole text, and nothing beyond. */
static void check_copy(const char* what, const unsigned char* buffer, int capacity, const char* whole)
{
    const size_t length = strlen(whole);
    size_t expected = capacity <= 0 ? 0 : (size_t)capacity;
    char detail[160];
    if (expected > length)
        expected = length;
    if (memcmp(buffer, whole, expected) != 0) {
        snprintf(detail, sizeof detail, "capacity %d: copied bytes differ from the text", capacity);
        fail(what, detail);
    }
    for (size_t i = expected; i < BUFFER + SLACK; ++i)
        if (buffer[i] != GUARD) {
            snprintf(detail, sizeof detail, "capacity %d: byte %zu written beyond the copy of %zu", capacity, i,
                     expected);
            fail(what, detail);
            return;
        }
}

static void* bind(void* library, const char* name, int required)
{
    void* symbol = dlsym(library, name);
    if (!symbol && required)
        fail(name, "export missing");
    if (symbol && !required)
        fail(name, "exported by the test plug-in");
    return symbol;
}

/* The whole text of an identity export, through a zeroed 500-byte buffer. */
static void whole_identity(SmsIdentityFn fn, char* whole)
{
    memset(whole, 0, 500);
    fn(whole, 499);
}

static const int capacities[] = {-5, 0, 1, 2, 3, 7, 10};

static void check_identity(const char* name, SmsIdentityFn fn)
{
    char whole[500];
    unsigned char buffer[BUFFER + SLACK];
    whole_identity(fn, whole);
    if (whole[0] == 0)
        fail(name, "empty identity text");
    for (size_t i = 0; i < sizeof capacities / sizeof capacities[0]; ++i) {
        guard(buffer);
        fn((char*)buffer, capacities[i]);
        check_copy(name, buffer, capacities[i], whole);
    }
    /* Exact: the capacity is the text's length, then one less. */
    const int length = (int)strlen(whole);
    for (int c = length - 1; c <= length + 1; ++c) {
        guard(buffer);
        fn((char*)buffer, c);
        check_copy(name, buffer, c, whole);
    }
    guard(buffer);
    fn(NULL, 10); /* no buffer: nothing happens */
}

typedef struct {
    unsigned char bytes[20000];
    int size;
} Sink;

static int32_t sink_write(void* context, const void* bytes, int32_t count)
{
    Sink* sink = (Sink*)context;
    if (count < 0 || sink->size + count > (int)sizeof sink->bytes)
        return 0;
    memcpy(sink->bytes + sink->size, bytes, (size_t)count);
    sink->size += count;
    return count;
}

static unsigned le(const unsigned char* p, int n)
{
    unsigned v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v * 256 + p[i];
    return v;
}

int main(int argc, char** argv)
{
    if (argc != 3 || argv[1][0] != '/') {
        fprintf(stderr, "usage: plugin_abi_check <absolute path of the .so> gateway|null\n");
        return 2;
    }
    const int gateway = strcmp(argv[2], "gateway") == 0;
    /* Kept mapped after dlclose: unloading the gateways here would also
     * unload the toolkit and HTTP libraries they bring into this plain C
     * process, whose start-up allocations the leak checker then sees
     * orphaned. The host's tests unload them for real. */
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        printf("FAIL dlopen: %s\n", dlerror());
        return 1;
    }
    SmsInitFn init = (SmsInitFn)bind(library, "Init", 1);
    SmsSetSkinFn setSkin = (SmsSetSkinFn)bind(library, "SetSkin", gateway);
    SmsGetIconFn getIcon = (SmsGetIconFn)bind(library, "GetIcon", gateway);
    SmsSendSMSFn sendSms = (SmsSendSMSFn)bind(library, "SendSMS", 1);
    SmsGetErrorFn getError = (SmsGetErrorFn)bind(library, "GetError", 1);
    SmsShowConfigFn showConfig = (SmsShowConfigFn)bind(library, "ShowConfig", gateway);
    SmsSetDataFn setData = (SmsSetDataFn)bind(library, "SetData", 1);
    SmsGetDataFn getData = (SmsGetDataFn)bind(library, "GetData", 1);
    SmsGetDataCountFn getDataCount = (SmsGetDataCountFn)bind(library, "GetDataCount", 1);
    SmsClearMemoryFn clearMemory = (SmsClearMemoryFn)bind(library, "ClearMemory", 1);
    const char* identities[] = {"GetDllVersion", "GetDllAutor", "GetDllName", "GetDllDesc", "GetDllId"};
    SmsIdentityFn identity[5];
    for (int i = 0; i < 5; ++i)
        identity[i] = (SmsIdentityFn)bind(library, identities[i], 1);
    if (failures) {
        dlclose(library);
        return 1;
    }

    /* Before any Init: identity texts and the item count work. */
    for (int i = 0; i < 5; ++i)
        check_identity(identities[i], identity[i]);
    const int32_t count = getDataCount();
    if (count != (gateway ? count : 0) || count < 0 || count > 10)
        fail("GetDataCount", "unexpected count");

    unsigned char buffer[BUFFER + SLACK], other[BUFFER + SLACK];
    const SmsHandle handle = 0x1234, stranger = 0x9999;

    /* Without an instance. */
    for (size_t i = 0; i < sizeof capacities / sizeof capacities[0]; ++i) {
        guard(buffer);
        getError(stranger, (char*)buffer, capacities[i]);
        check_copy("GetError without instance", buffer, capacities[i], gateway ? "Handle not found" : "");
    }
    if (sendSms(stranger, "text", "+55 11 5555-0000") != (gateway ? 0 : 1))
        fail("SendSMS without instance", "wrong result");
    setData(stranger, "x", "y");
    guard(buffer);
    guard(other);
    getData(stranger, 0, (char*)buffer, 10, (char*)other, 10);
    check_copy("GetData without instance", buffer, 0, "");
    check_copy("GetData without instance", other, 0, "");
    if (gateway) {
        setSkin(stranger, "abc", 3);
        showConfig(stranger);
    }
    clearMemory(stranger);

    /* With an instance. */
    const char language[] = "pt-BR";
    init(handle, language);
    init(handle, "en");
    if (strcmp(language, "pt-BR") != 0)
        fail("Init", "changed the caller's language text");
    for (int32_t index = -1; index <= count; ++index) {
        char name[500] = {0}, value[500] = {0};
        char dummy[1] = {0x5A};
        setData(handle, "credencial", "");
        getData(handle, index, name, 499, dummy, 0);
        getData(handle, index, dummy, 0, value, 499);
        if (dummy[0] != 0x5A)
            fail("GetData", "wrote into a buffer of capacity 0");
        if ((index < 0 || index >= count) && (name[0] || value[0]))
            fail("GetData", "text for an index outside the items");
        if (index >= 0 && index < count && !name[0])
            fail("GetData", "no name for an item");
        /* A 600-byte value: item names here are all plain, the secret one
         * leaves enciphered (longer still). */
        char long_value[601];
        memset(long_value, 'v', 600);
        long_value[600] = 0;
        if (name[0])
            setData(handle, name, long_value);
        memset(value, 0, sizeof value);
        getData(handle, index, dummy, 0, value, 499);
        for (size_t i = 0; i < sizeof capacities / sizeof capacities[0]; ++i) {
            guard(buffer);
            guard(other);
            getData(handle, index, (char*)buffer, capacities[i], (char*)other, capacities[i]);
            check_copy("GetData name", buffer, capacities[i], name);
            check_copy("GetData value", other, capacities[i], value);
        }
        guard(other);
        getData(handle, index, NULL, 0, (char*)other, BUFFER);
        if (index >= 0 && index < count && value[0]) {
            size_t written = 0;
            while (written < BUFFER && other[written] != GUARD)
                ++written;
            if (written != BUFFER)
                fail("GetData", "a 600-byte value was not cut at the capacity");
            for (size_t i = BUFFER; i < BUFFER + SLACK; ++i)
                if (other[i] != GUARD)
                    fail("GetData", "wrote beyond a capacity of 600");
        }
    }
    /* A send that cannot go anywhere: no gateway is configured here. */
    const SmsBool sent = sendSms(handle, "hello", "+55 (11) 5555-0000");
    if (sent != (gateway ? 0 : 1))
        fail("SendSMS", gateway ? "sent without a configured gateway" : "the test plug-in must answer true");
    char error[500] = {0};
    getError(handle, error, 499);
    if (gateway && !error[0])
        fail("GetError", "no reason for a failed send");
    if (!gateway && error[0])
        fail("GetError", "the test plug-in wrote an error");
    for (size_t i = 0; i < sizeof capacities / sizeof capacities[0]; ++i) {
        guard(buffer);
        getError(handle, (char*)buffer, capacities[i]);
        check_copy("GetError", buffer, capacities[i], error);
    }
    const int length = (int)strlen(error);
    guard(buffer);
    getError(handle, (char*)buffer, length);
    check_copy("GetError exact", buffer, length, error);

    if (gateway) {
        unsigned char skin[40];
        memset(skin, 7, sizeof skin);
        setSkin(handle, skin, sizeof skin);
        setSkin(handle, NULL, 5);
        setSkin(handle, skin, -1);
        /* Without an application of the program's toolkit the window does
         * not open; the call returns. */
        showConfig(handle);
        static Sink sink;
        SmsByteSink stream = {&sink, sink_write};
        getIcon(&stream);
        getIcon(NULL);
        if (sink.size != 54 + 64 * 64 * 3 || sink.bytes[0] != 'B' || sink.bytes[1] != 'M' ||
            le(sink.bytes + 2, 4) != (unsigned)sink.size || le(sink.bytes + 18, 4) != 64 ||
            le(sink.bytes + 22, 4) != 64 || le(sink.bytes + 28, 2) != 24)
            fail("GetIcon", "not a 64 x 64 BMP at 24 bits per pixel");
    }
    clearMemory(handle);
    clearMemory(handle);
    guard(buffer);
    getError(handle, (char*)buffer, 10);
    check_copy("GetError after ClearMemory", buffer, 10, gateway ? "Handle not found" : "");
    if (gateway && sendSms(handle, "x", "1") != 0)
        fail("SendSMS after ClearMemory", "true without an instance");

    if (dlclose(library) != 0)
        fail("dlclose", dlerror());
    if (failures == 0)
        printf("OK %s\n", argv[1]);
    return failures ? 1 : 0;
}
