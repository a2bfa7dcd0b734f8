#pragma once

#include <string>

class TqvSqliteStorage;

// One SMS plug-in as the GPRS module server's wake-up uses it; the SMS
// plug-in host's wrapper (TPluginSMS) implements it. Main thread.
class ISmsPlugin {
public:
    virtual ~ISmsPlugin() = default;
    // Loads the library with a fresh instance for the owner window; after
    // false nothing is loaded and the plug-in is not called further.
    virtual bool Load() = 0;
    // True when the plug-in reports the message accepted.
    virtual bool SendSMS(const std::string& text, const std::string& phone) = 0;
    // The plug-in's explanation of the last failure (at most 499 bytes); ""
    // when it gives none or is not loaded.
    virtual std::string GetError() = 0;
    // Ends the instance and frees the library; every use ends with it.
    virtual void Unload() = 0;
};

// The SMS plug-in host (TPluginManager) as the wake-up uses it. Main thread.
class ISmsPluginHost {
public:
    virtual ~ISmsPluginHost() = default;
    // The usable plug-in whose id equals the text; nil when none. The host
    // keeps it.
    virtual ISmsPlugin* FindById(const std::string& id) = 0;
    // Hands every name=value pair stored for the plug-in in the settings
    // store to it; nothing when it is not loaded.
    virtual void LoadPluginSettings(ISmsPlugin& plugin, TqvSqliteStorage* settings) = 0;
};
