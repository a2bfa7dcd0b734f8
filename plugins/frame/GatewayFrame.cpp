// The exports of a gateway plug-in, shared by Lyrasend and Pellasend: the
// registry of instance records keyed by the caller's handle, the data items
// with the secret item's cipher, the skin and icon hand-over and the identity
// texts. Each gateway library links its own copy (an object library), so each
// has its own registry, alive from the library's load to its unload.
//
// Nothing thrown inside leaves an export: every body runs under Guarded.
#define SMS_PLUGIN_IMPLEMENTATION
#include "plugins/SmsPluginApi.h"
#include "plugins/frame/DadosBase.h"
#include "plugins/frame/ItemCipher.h"
#include "plugins/frame/PluginIcon.h"
#include "plugins/frame/PluginText.h"
#include "platform/Win1252.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Instances, in order of creation.
std::vector<std::unique_ptr<DadosBase>>& Instances()
{
    static std::vector<std::unique_ptr<DadosBase>> instances;
    return instances;
}

// The last record of the handle, or none.
DadosBase* FindInstance(SmsHandle handle)
{
    DadosBase* found = nullptr;
    for (const auto& record : Instances())
        if (record->Handle == handle)
            found = record.get();
    return found;
}

template <typename F>
void Guarded(F&& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace

extern "C" {

void Init(SmsHandle handle, const char* language)
{
    Guarded([&] {
        if (FindInstance(handle))
            return;
        std::unique_ptr<DadosBase> record = ThisGateway().Make(handle);
        record->LanguageText() = Text(language);
        Instances().push_back(std::move(record));
    });
}

void SetSkin(SmsHandle handle, const void* bytes, std::int32_t count)
{
    Guarded([&] {
        DadosBase* record = FindInstance(handle);
        if (!record || !bytes || count <= 0)
            return;
        TMemoryStream& skin = record->SkinStream();
        skin.Write(bytes, static_cast<std::size_t>(count));
        skin.SetPosition(0);
    });
}

void GetIcon(SmsByteSink* stream)
{
    Guarded([&] {
        if (!stream || !stream->write)
            return;
        const std::string bmp = PluginIconBmp(ThisGateway().IconBack, ThisGateway().IconFore);
        std::size_t done = 0;
        while (done < bmp.size()) {
            const std::int32_t taken =
                stream->write(stream->context, bmp.data() + done, static_cast<std::int32_t>(bmp.size() - done));
            if (taken <= 0)
                break;
            done += static_cast<std::size_t>(taken);
        }
    });
}

SmsBool SendSMS(SmsHandle handle, const char* message, const char* phone)
{
    bool sent = false;
    Guarded([&] {
        if (DadosBase* record = FindInstance(handle))
            sent = record->SendSMS(Text(message), Text(phone));
    });
    return sent ? 1 : 0;
}

void GetError(SmsHandle handle, char* buffer, std::int32_t capacity)
{
    Guarded([&] {
        const DadosBase* record = FindInstance(handle);
        CopyPluginText(record ? record->ErrorText() : std::string("Handle not found"), buffer, capacity);
    });
}

void ShowConfig(SmsHandle handle)
{
    Guarded([&] {
        if (DadosBase* record = FindInstance(handle))
            record->ShowConfig();
    });
}

void SetData(SmsHandle handle, const char* key, const char* value)
{
    Guarded([&] {
        DadosBase* record = FindInstance(handle);
        if (!record)
            return;
        const std::string name = Text(key);
        std::string text = Text(value);
        if (AnsiUpperCase(name) == ThisGateway().SecretKey && !text.empty()) {
            std::string plain;
            // A value that does not decipher becomes empty, silently.
            DecipherItem(text, &plain);
            text = plain;
        }
        record->SetValue(name, text);
    });
}

void GetData(SmsHandle handle, std::int32_t index, char* name, std::int32_t nameCapacity, char* value,
             std::int32_t valueCapacity)
{
    Guarded([&] {
        const DadosBase* record = FindInstance(handle);
        if (!record)
            return;
        if (nameCapacity > 0)
            CopyPluginText(record->GetName(index), name, nameCapacity);
        if (valueCapacity > 0) {
            std::string text = record->GetValue(index);
            if (index == ThisGateway().SecretIndex && !text.empty())
                text = EncipherItem(text);
            CopyPluginText(text, value, valueCapacity);
        }
    });
}

std::int32_t GetDataCount(void)
{
    return ThisGateway().ItemCount;
}

void ClearMemory(SmsHandle handle)
{
    Guarded([&] {
        auto& instances = Instances();
        for (auto it = instances.end(); it != instances.begin();) {
            --it;
            if ((*it)->Handle == handle) {
                instances.erase(it);
                return;
            }
        }
    });
}

void GetDllVersion(char* buffer, std::int32_t capacity)
{
    CopyPluginText(ThisGateway().Version, buffer, capacity);
}

void GetDllAutor(char* buffer, std::int32_t capacity)
{
    CopyPluginText("Quorvel Controls", buffer, capacity);
}

void GetDllName(char* buffer, std::int32_t capacity)
{
    CopyPluginText(ThisGateway().Name, buffer, capacity);
}

void GetDllDesc(char* buffer, std::int32_t capacity)
{
    CopyPluginText(ThisGateway().Description, buffer, capacity);
}

void GetDllId(char* buffer, std::int32_t capacity)
{
    CopyPluginText(ThisGateway().Id, buffer, capacity);
}

} // extern "C"
