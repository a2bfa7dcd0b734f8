#pragma once

#include "comm/SmsPlugin.h"
#include "plugins/SmsPluginApi.h"
#include "ui/PluginSms.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class TqvSqliteStorage;

// The SMS plug-in host: the usable plug-ins of the program's plug-in folder,
// found once at start-up, and the moving of each plug-in's items between it
// and the viewer's settings store. Owned by the main window; main thread
// only. No plug-in library stays loaded outside of a use.
//
// The main window's constructor sets it up and hands it to the GPRS module
// server, whose SMS wake-up then goes through the chosen plug-in:
//     PluginManager = new TPluginManager(this, ProgramPluginFolder(), handle);
//     PluginManager->ScanFolder();
//     PluginManager->StorePaths(SQLiteStorage);
//     GprsServer->SetPluginHost(PluginManager);
class TPluginManager : public QObject, public ISmsPluginHost {
public:
    // folder: the program's own "Plugins/" folder (ProgramPluginFolder()),
    // made absolute and given a trailing "/". applicationWindow: the handle
    // every plug-in call names its instance by.
    TPluginManager(QObject* owner, const std::string& folder, SmsHandle applicationWindow);
    ~TPluginManager() override;

    // Probes every ".so" file of the folder (name order, exact lower-case
    // extension, no folders or hidden files) and lists the usable ones.
    void ScanFolder();
    // Writes "NomeArquivo" under "Plugins\<Id>\Cfg" for each plug-in.
    void StorePaths(TqvSqliteStorage* store);

    TPluginSMS* FindById(const std::string& id) override;
    TPluginSMS* FindByName(const std::string& name);
    std::string NameOfId(const std::string& id);
    std::string IdOfName(const std::string& name);

    // Hands every item stored under "Configs\Plugins\<Id>" to the loaded
    // plug-in; nothing when it is not loaded.
    void LoadPluginSettings(ISmsPlugin& plugin, TqvSqliteStorage* settings) override;
    void LoadPluginSettings(TPluginSMS* plugin, TqvSqliteStorage* store);
    // Stores every item of the loaded plug-in under "Configs\Plugins\<Id>";
    // false, nothing written, when it is not loaded.
    bool SavePluginSettings(TPluginSMS* plugin, TqvSqliteStorage* store);
    // The preferences window's configuration of one plug-in: Load, skin,
    // stored items, its window, the items stored again, Unload.
    void ConfigurePlugin(TPluginSMS* plugin, TqvSqliteStorage* store);

    std::vector<std::unique_ptr<TPluginSMS>> Plugins;
    std::string Folder;
    SmsHandle ApplicationWindow;
};

// The program's own plug-in folder: "Plugins/" beside the program file.
std::string ProgramPluginFolder();

extern TPluginManager* PluginManager;
