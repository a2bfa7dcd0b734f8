#pragma once

#include "comm/SmsPlugin.h"
#include "plugins/SmsPluginApi.h"
#include "platform/DynamicLibrary.h"
#include "platform/Stream.h"

#include <cstdint>
#include <memory>
#include <string>

// One SMS plug-in library: loaded for one use, called, unloaded. Main thread
// only. The entry points belong to this object's loaded library and are
// cleared whenever it unloads, so no call can reach a library that is gone;
// still, only one plug-in is loaded at a time (every use ends with Unload).
// A library is loaded only by an absolute path.
class TPluginSMS : public ISmsPlugin {
public:
    TPluginSMS() = default;
    ~TPluginSMS() override;
    TPluginSMS(const TPluginSMS&) = delete;
    TPluginSMS& operator=(const TPluginSMS&) = delete;

    // Keeps the three values, then Load.
    bool Open(const std::string& path, const std::string& language, SmsHandle ownerWindow);
    // Loads FileName, binds the exports, Init, then reads the identity texts
    // and the icon; false (nothing loaded) when the library does not load or
    // lacks a required export.
    bool Load() override;
    // True when the library loads and has every required export; unloaded
    // again in any case. The path is not kept.
    bool Probe(const std::string& path);
    // ClearMemory, then frees the library.
    void Unload() override;

    void Init();
    void SetSkin();
    void ShowConfig();
    bool SendSMS(const std::string& message, const std::string& phone) override;
    // "" when not loaded.
    std::string GetError() override;
    void SetData(const std::string& name, const std::string& value);
    std::int32_t GetDataCount();
    std::string GetDataName(std::int32_t index);
    std::string GetDataValue(std::int32_t index);
    void ClearMemory();
    std::string GetDllId();
    std::string GetDllDesc();
    std::string GetDllVersion();
    std::string GetDllName();
    void LoadIcon(TMemoryStream& stream);

    bool IsLoaded() const { return m_library.IsLoaded(); }
    bool HasConfig() const { return m_hasConfig; }
    bool HasIcon() const { return m_hasIcon; }

    std::string Id;
    std::string FileName;
    std::string Description;
    std::string Version;
    std::string Name;
    std::string Language;
    // The plug-in's picture as a BMP file, at position 0; empty when it has
    // none; none before the first Load.
    std::unique_ptr<TMemoryStream> Icon;
    SmsHandle OwnerWindow = 0;

private:
    struct EntryPoints {
        SmsInitFn Init = nullptr;
        SmsSetSkinFn SetSkin = nullptr;
        SmsSendSMSFn SendSMS = nullptr;
        SmsGetErrorFn GetError = nullptr;
        SmsShowConfigFn ShowConfig = nullptr;
        SmsSetDataFn SetData = nullptr;
        SmsGetDataFn GetData = nullptr;
        SmsGetDataCountFn GetDataCount = nullptr;
        SmsClearMemoryFn ClearMemory = nullptr;
        SmsIdentityFn GetDllVersion = nullptr;
        SmsIdentityFn GetDllAutor = nullptr;
        SmsIdentityFn GetDllName = nullptr;
        SmsIdentityFn GetDllDesc = nullptr;
        SmsIdentityFn GetDllId = nullptr;
        SmsGetIconFn GetIcon = nullptr;
    };

    bool ResolveEntryPoints(const std::string& path);
    static std::string Identity(SmsIdentityFn fn);

    DynamicLibrary m_library;
    EntryPoints m_entry;
    bool m_hasIcon = false;
    bool m_hasConfig = false;
};

// The capacity offered with every text buffer of the interface; the buffers
// are one byte larger and zeroed first.
inline constexpr std::int32_t PluginTextCapacity = 499;
