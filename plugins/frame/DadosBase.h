#pragma once

#include "plugins/SmsPluginApi.h"
#include "platform/Stream.h"

#include <cstdint>
#include <memory>
#include <string>

// A gateway plug-in's record of one caller handle: its data items by index
// and by name, the text GetError hands out, the language of Init and the
// viewer's skin. Each gateway derives one record class; the frame owns the
// records (GatewayFrame.cpp) and destroys them in ClearMemory or when the
// library unloads.
class DadosBase {
public:
    explicit DadosBase(SmsHandle handle) : Handle(handle) {}
    virtual ~DadosBase() = default;
    DadosBase(const DadosBase&) = delete;
    DadosBase& operator=(const DadosBase&) = delete;

    // The item's value and name; "" for an index outside the items.
    virtual std::string GetValue(std::int32_t index) const = 0;
    virtual std::string GetName(std::int32_t index) const = 0;
    // Sets the item whose upper-case name equals the key upper-cased; another
    // key sets nothing.
    virtual void SetValue(const std::string& key, const std::string& value) = 0;

    // Sends through the gateway with the record's items; true when the
    // gateway accepted the message. Never throws: a transport failure or a
    // fault becomes false with its text in ErrorText().
    virtual bool SendSMS(const std::string& message, const std::string& phone) = 0;
    // The text GetError copies out.
    virtual const std::string& ErrorText() const = 0;
    // The configuration window, modal; needs a running QApplication.
    virtual void ShowConfig() = 0;

    virtual std::string& LanguageText() = 0;
    virtual TMemoryStream& SkinStream() = 0;

    SmsHandle Handle;
};

// What a gateway library tells the frame about itself; each gateway library
// defines ThisGateway().
struct GatewayDescription {
    const char* Version;
    const char* Name;
    const char* Description;
    const char* Id;
    std::int32_t ItemCount;
    // The item that crosses the interface enciphered, by index and by its
    // upper-case name.
    std::int32_t SecretIndex;
    const char* SecretKey;
    // The picture's colours (0xRRGGBB) of the 64 x 64 icon.
    std::uint32_t IconBack;
    std::uint32_t IconFore;
    std::unique_ptr<DadosBase> (*Make)(SmsHandle handle);
};

const GatewayDescription& ThisGateway();
