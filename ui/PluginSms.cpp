/*
 * Wraps one SMS plug-in library behind checked calls. ResolveEntryPoints loads the library and
 * binds its exports, refusing it if a required one is missing; Load builds on that, runs Init and
 * copies the identity texts and icon into fields that survive unloading. The calls into the
 * plug-in first test IsLoaded, so on an unloaded object they do nothing or give an empty result.
 * Texts come back through zeroed fixed-size buffers, the icon through a write callback.
 */
#include "ui/PluginSms.h"

#include "core/UdmGlobal.h"
#include "platform/bsCompressedStoredSkin.h"

#include <QtGlobal>

#include <array>
#include <exception>
#include <vector>

namespace {

using TextBuffer = std::array<char, PluginTextCapacity + 1>;

// The buffer holds 500 bytes while the plug-in is offered 499, so the last zero stays in place as
// long as the plug-in keeps to the capacity given.
std::string Taken(const TextBuffer& buffer)
{
    return std::string(buffer.data()); // zero-terminated by the zeroing
}

// Receives the icon's bytes; context is the stream LoadIcon put in the sink. A negative count must
// be turned away before the cast to size_t, which would make it a huge length. The result is the
// number of bytes written, 0 for refused input.
std::int32_t WriteToStream(void* context, const void* bytes, std::int32_t count)
{
    if (!context || !bytes || count <= 0)
        return 0;
    return static_cast<std::int32_t>(static_cast<TMemoryStream*>(context)->Write(bytes, static_cast<std::size_t>(count)));
}

} // namespace

TPluginSMS::~TPluginSMS()
{
    Unload();
}

// The fields are set before Load because it reads FileName, and Init passes on OwnerWindow and
// Language. They stay set even if Load fails, so a later Load tries the same file.
bool TPluginSMS::Open(const std::string& path, const std::string& language, SmsHandle ownerWindow)
{
    FileName = path;
    Language = language;
    OwnerWindow = ownerWindow;
    return Load();
}

// On true the library is left loaded and bound, but its Init has not been called; on false nothing
// stays loaded. Probe and Load share it, so both apply the same test of what is usable.
bool TPluginSMS::ResolveEntryPoints(const std::string& path)
{
    Unload();
    // A relative path would depend on the working directory, and a bare name on the system
    // loader's search path.
    if (path.empty() || path.front() != '/') {
        qWarning("SMS plug-in %s skipped: only an absolute path is loaded", path.c_str());
        return false;
    }
    if (!m_library.Load(path)) {
        qWarning("SMS plug-in %s skipped: %s", path.c_str(), m_library.ErrorText().c_str());
        return false;
    }
    m_entry.Init = m_library.Function<SmsInitFn>("Init");
    m_entry.SetSkin = m_library.Function<SmsSetSkinFn>("SetSkin");
    m_entry.SendSMS = m_library.Function<SmsSendSMSFn>("SendSMS");
    m_entry.GetError = m_library.Function<SmsGetErrorFn>("GetError");
    m_entry.ShowConfig = m_library.Function<SmsShowConfigFn>("ShowConfig");
    m_entry.SetData = m_library.Function<SmsSetDataFn>("SetData");
    m_entry.GetData = m_library.Function<SmsGetDataFn>("GetData");
    m_entry.GetDataCount = m_library.Function<SmsGetDataCountFn>("GetDataCount");
    m_entry.ClearMemory = m_library.Function<SmsClearMemoryFn>("ClearMemory");
    m_entry.GetDllVersion = m_library.Function<SmsIdentityFn>("GetDllVersion");
    m_entry.GetDllAutor = m_library.Function<SmsIdentityFn>("GetDllAutor");
    m_entry.GetDllName = m_library.Function<SmsIdentityFn>("GetDllName");
    m_entry.GetDllDesc = m_library.Function<SmsIdentityFn>("GetDllDesc");
    m_entry.GetDllId = m_library.Function<SmsIdentityFn>("GetDllId");
    m_entry.GetIcon = m_library.Function<SmsGetIconFn>("GetIcon");
    // Twelve of the fifteen exports are required. SetSkin, ShowConfig and GetIcon are left out
    // because a plug-in may lack them, so the code calling them has to check first; the required
    // ones are called without a null test once the library is loaded.
    const std::vector<std::pair<const char*, const void*>> required = {
        {"Init", reinterpret_cast<const void*>(m_entry.Init)},
        {"SendSMS", reinterpret_cast<const void*>(m_entry.SendSMS)},
        {"GetError", reinterpret_cast<const void*>(m_entry.GetError)},
        {"SetData", reinterpret_cast<const void*>(m_entry.SetData)},
        {"GetData", reinterpret_cast<const void*>(m_entry.GetData)},
        {"GetDataCount", reinterpret_cast<const void*>(m_entry.GetDataCount)},
        {"ClearMemory", reinterpret_cast<const void*>(m_entry.ClearMemory)},
        {"GetDllVersion", reinterpret_cast<const void*>(m_entry.GetDllVersion)},
        {"GetDllAutor", reinterpret_cast<const void*>(m_entry.GetDllAutor)},
        {"GetDllName", reinterpret_cast<const void*>(m_entry.GetDllName)},
        {"GetDllDesc", reinterpret_cast<const void*>(m_entry.GetDllDesc)},
        {"GetDllId", reinterpret_cast<const void*>(m_entry.GetDllId)}};
    for (const auto& [name, function] : required) {
        if (!function) {
            qWarning("SMS plug-in %s skipped: it does not export %s", path.c_str(), name);
            // This runs the plug-in's ClearMemory if it was found, although Init was never called;
            // the same happens after a Probe.
            Unload();
            return false;
        }
    }
    return true;
}

bool TPluginSMS::Probe(const std::string& path)
{
    const bool usable = ResolveEntryPoints(path);
    Unload();
    return usable;
}

bool TPluginSMS::Load()
{
    if (!ResolveEntryPoints(FileName))
        return false;
    // Both flags are kept in the object because Unload clears the entry points; HasConfig and
    // HasIcon thus still answer for an unloaded plug-in.
    m_hasConfig = m_entry.ShowConfig != nullptr;
    m_hasIcon = m_entry.GetIcon != nullptr;
    Init();
    Id = GetDllId();
    Description = GetDllDesc();
    Version = GetDllVersion();
    Name = GetDllName();
    // A new stream for each load, so a repeated Load does not append the picture to the earlier
    // one.
    Icon = std::make_unique<TMemoryStream>();
    LoadIcon(*Icon);
    return true;
}

void TPluginSMS::Unload()
{
    if (!IsLoaded())
        return;
    try {
        // The test is needed because a library refused for a missing export is unloaded through
        // here too, and ClearMemory may be the one it lacks.
        if (m_entry.ClearMemory)
            m_entry.ClearMemory(OwnerWindow);
        m_entry = {};
        m_library.Unload();
    } catch (const std::exception&) {
        // Swallowed: the object then still counts as loaded.
    }
}

void TPluginSMS::Init()
{
    if (IsLoaded())
        m_entry.Init(OwnerWindow, Language.c_str());
}

void TPluginSMS::SetSkin()
{
    if (!IsLoaded() || !m_entry.SetSkin || !dmGlobal || !dmGlobal->bsCompressedStoredSkin)
        return;
    TMemoryStream stream;
    dmGlobal->bsCompressedStoredSkin->SaveToCompressStream(stream);
    // The block lives only until this method returns, so the pointer handed over is good just for
    // the length of the call.
    const std::string block = stream.Bytes();
    m_entry.SetSkin(OwnerWindow, block.data(), static_cast<std::int32_t>(block.size()));
}

void TPluginSMS::ShowConfig()
{
    if (IsLoaded() && m_entry.ShowConfig)
        m_entry.ShowConfig(OwnerWindow);
}

// Any nonzero answer from the plug-in counts as sent; an unloaded plug-in gives false without a
// call.
bool TPluginSMS::SendSMS(const std::string& message, const std::string& phone)
{
    return IsLoaded() && m_entry.SendSMS(OwnerWindow, message.c_str(), phone.c_str()) != 0;
}

std::string TPluginSMS::GetError()
{
    if (!IsLoaded())
        return {};
    TextBuffer buffer{};
    m_entry.GetError(OwnerWindow, buffer.data(), PluginTextCapacity);
    return Taken(buffer);
}

void TPluginSMS::SetData(const std::string& name, const std::string& value)
{
    if (IsLoaded())
        m_entry.SetData(OwnerWindow, name.c_str(), value.c_str());
}

std::int32_t TPluginSMS::GetDataCount()
{
    return IsLoaded() ? m_entry.GetDataCount() : 0;
}

std::string TPluginSMS::GetDataName(std::int32_t index)
{
    if (!IsLoaded())
        return {};
    TextBuffer buffer{};
    char dummy[1] = {0};
    // One export gives both name and value, so the unwanted half gets a one-byte buffer with
    // capacity 0: a valid pointer with no room offered. GetDataValue swaps the two.
    m_entry.GetData(OwnerWindow, index, buffer.data(), PluginTextCapacity, dummy, 0);
    return Taken(buffer);
}

std::string TPluginSMS::GetDataValue(std::int32_t index)
{
    if (!IsLoaded())
        return {};
    TextBuffer buffer{};
    char dummy[1] = {0};
    m_entry.GetData(OwnerWindow, index, dummy, 0, buffer.data(), PluginTextCapacity);
    return Taken(buffer);
}

// Unlike Unload, this leaves the library loaded and its entry points bound.
void TPluginSMS::ClearMemory()
{
    if (IsLoaded())
        m_entry.ClearMemory(OwnerWindow);
}

// Calls fn without a null test, so callers check IsLoaded first.
std::string TPluginSMS::Identity(SmsIdentityFn fn)
{
    TextBuffer buffer{};
    fn(buffer.data(), PluginTextCapacity);
    return Taken(buffer);
}

std::string TPluginSMS::GetDllId()
{
    return IsLoaded() ? Identity(m_entry.GetDllId) : std::string();
}

std::string TPluginSMS::GetDllDesc()
{
    return IsLoaded() ? Identity(m_entry.GetDllDesc) : std::string();
}

std::string TPluginSMS::GetDllVersion()
{
    return IsLoaded() ? Identity(m_entry.GetDllVersion) : std::string();
}

std::string TPluginSMS::GetDllName()
{
    return IsLoaded() ? Identity(m_entry.GetDllName) : std::string();
}

void TPluginSMS::LoadIcon(TMemoryStream& stream)
{
    if (!IsLoaded() || !m_hasIcon)
        return;
    // The plug-in may deliver the picture in several writes, each landing in the stream through
    // WriteToStream.
    SmsByteSink sink{&stream, &WriteToStream};
    m_entry.GetIcon(&sink);
    // Writing leaves the position at the end; rewinding lets a reader start at the first byte.
    stream.SetPosition(0);
}
