/*
 * Keeps a list of SMS plug-ins found in one folder and carries their settings to and from the
 * store. A scan probes each candidate library, opens it once to read its identity texts and icon,
 * and unloads it, so the lookups by id and name work on kept fields with no library loaded.
 * Settings move only while a plug-in is loaded. Each method that redirects the store's sub-path
 * does so under a scope object that puts the former one back.
 */
#include "ui/PluginManager.h"

#include "core/qvSqliteStorage.h"
#include "platform/Component.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

TPluginManager* PluginManager = nullptr;

namespace {

// Sets the store's sub-path for the life of the object and puts the one it
// found back.
class SubPathScope {
public:
    // Keeps its own copy of the sub-path, so later SetSubPath calls on the store cannot alter what
    // is restored, on an early return or an exception too.
    SubPathScope(TqvSqliteStorage& store) : m_store(store), m_saved(store.SubPath()) {}
    ~SubPathScope() { m_store.SetSubPath(m_saved); }
    SubPathScope(const SubPathScope&) = delete;
    SubPathScope& operator=(const SubPathScope&) = delete;

private:
    TqvSqliteStorage& m_store;
    std::string m_saved;
};

} // namespace

std::string ProgramPluginFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Plugins")).toStdString() + "/";
}

TPluginManager::TPluginManager(QObject* owner, const std::string& folder, SmsHandle applicationWindow)
    : ApplicationWindow(applicationWindow)
{
    if (owner)
        SetOwner(this, owner);
    // The path must be absolute because TPluginSMS refuses to load one that does not begin with
    // "/".
    Folder = QFileInfo(QString::fromStdString(folder)).absoluteFilePath().toStdString();
    if (Folder.empty() || Folder.back() != '/')
        Folder += '/';
}

TPluginManager::~TPluginManager()
{
    // The global is cleared only when it names this object, so destroying another manager leaves
    // it alone.
    if (PluginManager == this)
        PluginManager = nullptr;
}

void TPluginManager::ScanFolder()
{
    const QDir dir(QString::fromStdString(Folder));
    // Name order: the listing order of the folder is not fixed here.
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        // Only the last suffix counts: "libx.so" gives ".so" and is taken, while "libx.so.1" gives
        // ".1" and is passed over.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || name.mid(dot) != QLatin1String(".so"))
            continue;
        const std::string path = Folder + name.toStdString();
        auto plugin = std::make_unique<TPluginSMS>();
        if (!plugin->Probe(path))
            continue;
        // Probe kept nothing, so the library is loaded again to fill Id, Name and the other
        // fields, which outlast the Unload that follows.
        plugin->Open(path, "pt-BR", ApplicationWindow);
        plugin->Unload();
        Plugins.push_back(std::move(plugin));
    }
}

void TPluginManager::StorePaths(TqvSqliteStorage* store)
{
    if (!store)
        return;
    SubPathScope scope(*store);
    for (const auto& plugin : Plugins) {
        store->SetSubPath("Plugins\\" + plugin->Id + "\\Cfg\\");
        store->WriteString("NomeArquivo", plugin->FileName);
    }
}

// Gives the first match in list order, or null; the object stays owned by Plugins.
TPluginSMS* TPluginManager::FindById(const std::string& id)
{
    for (const auto& plugin : Plugins)
        if (plugin->Id == id)
            return plugin.get();
    return nullptr;
}

TPluginSMS* TPluginManager::FindByName(const std::string& name)
{
    for (const auto& plugin : Plugins)
        if (plugin->Name == name)
            return plugin.get();
    return nullptr;
}

std::string TPluginManager::NameOfId(const std::string& id)
{
    const TPluginSMS* plugin = FindById(id);
    return plugin ? plugin->Name : std::string();
}

std::string TPluginManager::IdOfName(const std::string& name)
{
    const TPluginSMS* plugin = FindByName(name);
    return plugin ? plugin->Id : std::string();
}

void TPluginManager::LoadPluginSettings(ISmsPlugin& plugin, TqvSqliteStorage* settings)
{
    // The module server only ever holds plug-ins this host gave it.
    LoadPluginSettings(dynamic_cast<TPluginSMS*>(&plugin), settings);
}

void TPluginManager::LoadPluginSettings(TPluginSMS* plugin, TqvSqliteStorage* store)
{
    if (!plugin || !store || !plugin->IsLoaded())
        return;
    SubPathScope scope(*store);
    store->SetSubPath("Configs\\Plugins");
    std::vector<std::string> lines;
    store->ReadListFieldAndValue(plugin->Id, &lines);
    std::vector<std::string> seen;
    for (const std::string& line : lines) {
        // Splits at the first "=" only: "a=b=c" gives the name "a" and the value "b=c". A line
        // without "=" is a name with an empty value.
        const std::size_t equals = line.find('=');
        const std::string name = line.substr(0, equals);
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            continue; // the first line with a name gives its value
        seen.push_back(name);
        plugin->SetData(name, equals == std::string::npos ? std::string() : line.substr(equals + 1));
    }
}

bool TPluginManager::SavePluginSettings(TPluginSMS* plugin, TqvSqliteStorage* store)
{
    if (!plugin || !store || !plugin->IsLoaded())
        return false;
    SubPathScope scope(*store);
    const std::int32_t count = plugin->GetDataCount();
    for (std::int32_t index = 0; index < count; ++index) {
        const std::string name = plugin->GetDataName(index);
        const std::string value = plugin->GetDataValue(index);
        store->SetSubPath("Configs\\Plugins");
        store->WriteString(plugin->Id + "\\" + name, value);
    }
    return true;
}

void TPluginManager::ConfigurePlugin(TPluginSMS* plugin, TqvSqliteStorage* store)
{
    if (!plugin || !plugin->Load())
        return;
    // The order matters: stored items go in before the window opens, and they are read back before
    // Unload, since SavePluginSettings does nothing on an unloaded plug-in. With a null store the
    // window is still shown.
    plugin->SetSkin();
    LoadPluginSettings(plugin, store);
    plugin->ShowConfig();
    SavePluginSettings(plugin, store);
    plugin->Unload();
}
