/*
 * Reads and writes named settings through QSettings under registry-like paths. Each operation
 * opens the store for the current root, joins root path, sub path and key into one settings key,
 * then converts the value found or stored. Every typed write ends in Write, which honours the
 * read-only flag and turns a failed save into an exception. The root and the two paths decide
 * where a key lands, so they must be set before the reads and writes that rely on them.
 */
#include "core/qvRegistryStorage.h"

#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/Registry.h"

#include <QSettings>
#include <QWidget>

#include <cstring>

namespace {

// Strips backslashes at both ends and keeps those inside: "\Software\App\" becomes "Software\App".
// A text of nothing but backslashes gives an empty one.
std::string StripAllBackslashes(std::string text)
{
    const auto first = text.find_first_not_of('\\');
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of('\\');
    return text.substr(first, last - first + 1);
}

// Roots other than the two scopes live in the per-user file under their own name.
QString RootPrefix(TqvRegKey root)
{
    // The current-user and local-machine roots take the default and get no prefix, since Open
    // already picks their store. The others share the per-user store, where their keys would mix
    // with its own without one.
    switch (root) {
    case TqvRegKey::hkClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT/");
    case TqvRegKey::hkUsers: return QStringLiteral("HKEY_USERS/");
    case TqvRegKey::hkPerformanceData: return QStringLiteral("HKEY_PERFORMANCE_DATA/");
    case TqvRegKey::hkCurrentConfig: return QStringLiteral("HKEY_CURRENT_CONFIG/");
    case TqvRegKey::hkDynData: return QStringLiteral("HKEY_DYN_DATA/");
    default: return {};
    }
}

} // namespace

RegistryHandle TqvRegistryStorage::Open() const
{
    return OpenRegistry(m_rootReg == TqvRegKey::hkLocalMachine ? RegistryRoot::LocalMachine
                                                                : RegistryRoot::CurrentUser);
}

// Cuts the joined path at its last backslash. With root path "Software\App", sub path "Main" and
// key "Form\Top" the result is "Software\App\Main\Form" and "Top", so a key may carry further path
// levels itself.
std::pair<std::string, std::string> TqvRegistryStorage::SplitKeyPath(const std::string& key) const
{
    std::string name = key;
    if (!name.empty() && name.front() == '\\')
        name.erase(0, 1);
    // The backslash is added even after an empty root path, so the rfind below always finds a
    // place to cut.
    std::string whole = m_rootPath + "\\";
    if (!m_subPath.empty())
        whole += m_subPath + "\\";
    whole += name;
    const auto last = whole.rfind('\\');
    return {whole.substr(0, last), whole.substr(last + 1)};
}

QString TqvRegistryStorage::SettingsKey(const std::string& key) const
{
    const auto [path, name] = SplitKeyPath(key);
    QString group = RootPrefix(m_rootReg) + RegistryGroupPath(path);
    if (!group.isEmpty() && !group.endsWith(QLatin1Char('/')))
        group += QLatin1Char('/');
    return group + ToQString(name);
}

bool TqvRegistryStorage::ReadBoolean(const std::string& key, bool fallback) const
{
    // Any non-zero number reads as true; a value that is no number gives the fallback.
    return ReadInteger(key, fallback ? 1 : 0) != 0;
}

int TqvRegistryStorage::ReadInteger(const std::string& key, int fallback) const
{
    const RegistryHandle settings = Open();
    const QVariant value = settings->value(SettingsKey(key));
    bool ok = false;
    const int result = value.toInt(&ok);
    // A stored text "12" converts, while "abc" leaves ok false and gives the fallback rather than
    // 0.
    return value.isValid() && ok ? result : fallback;
}

std::string TqvRegistryStorage::ReadString(const std::string& key, const std::string& fallback) const
{
    const RegistryHandle settings = Open();
    const QVariant value = settings->value(SettingsKey(key));
    return value.isValid() ? FromQString(value.toString()) : fallback;
}

QString TqvRegistryStorage::ReadWideString(const std::string& key, const QString& fallback) const
{
    const RegistryHandle settings = Open();
    const QVariant value = settings->value(SettingsKey(key));
    return value.isValid() ? value.toString() : fallback;
}

double TqvRegistryStorage::ReadFloat(const std::string& key, double fallback) const
{
    const RegistryHandle settings = Open();
    const QVariant value = settings->value(SettingsKey(key));
    const QByteArray bytes = value.toByteArray();
    // WriteFloat stores the raw memory of the number, so only a value of exactly that size is
    // taken. A number kept as the text "1.5" has 3 bytes and gives the fallback.
    if (!value.isValid() || bytes.size() != static_cast<qsizetype>(sizeof(double)))
        return fallback;
    double result = 0;
    std::memcpy(&result, bytes.constData(), sizeof result);
    return result;
}

int TqvRegistryStorage::ReadBinary(const std::string& key, void* buffer, int size) const
{
    const RegistryHandle settings = Open();
    const QVariant value = settings->value(SettingsKey(key));
    if (!value.isValid())
        throw Exception("Unable to read value '" + SplitKeyPath(key).second + "'");
    const QByteArray bytes = value.toByteArray();
    // Copies no more than the buffer holds and returns that count: 10 stored bytes with size 4
    // give 4. With a size of zero or less the buffer is not touched.
    const int n = static_cast<int>(std::min<qsizetype>(bytes.size(), size > 0 ? size : 0));
    if (n > 0)
        std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(n));
    return n;
}

QStringList TqvRegistryStorage::ReadMultiSz(const std::string& key, const QStringList& fallback) const
{
    const RegistryHandle settings = Open();
    const QVariant value = settings->value(SettingsKey(key));
    return value.isValid() ? value.toStringList() : fallback;
}

void TqvRegistryStorage::Write(const std::string& key, const QVariant& value) const
{
    if (m_readOnly)
        return;
    const auto settings = Open();
    if (!settings->isWritable())
        throw Exception("Unable to create key '" + SplitKeyPath(key).first + "'");
    settings->setValue(SettingsKey(key), value);
    // setValue changes only the copy in memory; sync brings it to the file, and only then does
    // status tell whether saving worked.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw Exception("Unable to create key '" + SplitKeyPath(key).first + "'");
}

void TqvRegistryStorage::WriteBoolean(const std::string& key, bool value) const
{
    Write(key, value ? 1 : 0);
}

void TqvRegistryStorage::WriteInteger(const std::string& key, int value) const
{
    Write(key, value);
}

void TqvRegistryStorage::WriteString(const std::string& key, const std::string& value) const
{
    Write(key, ToQString(value));
}

void TqvRegistryStorage::WriteWideString(const std::string& key, const QString& value) const
{
    Write(key, value);
}

void TqvRegistryStorage::WriteFloat(const std::string& key, double value) const
{
    Write(key, QByteArray(reinterpret_cast<const char*>(&value), sizeof value));
}

void TqvRegistryStorage::WriteBinary(const std::string& key, const void* buffer, int size) const
{
    Write(key, QByteArray(static_cast<const char*>(buffer), size > 0 ? size : 0));
}

void TqvRegistryStorage::WriteMultiSz(const std::string& key, const QStringList& value) const
{
    Write(key, value);
}

void TqvRegistryStorage::ReadControlInformation(QWidget& control, unsigned parts) const
{
    const std::string name = FromQString(control.objectName());
    QRect geometry = control.geometry();
    if (parts & qvcpPosition) {
        // The current geometry is the fallback, so a missing value changes nothing. Moving an edge
        // keeps the size and setting a size keeps the top left corner, so the two parts do not
        // disturb each other.
        geometry.moveTop(ReadInteger(name + "\\Top", geometry.top()));
        geometry.moveLeft(ReadInteger(name + "\\Left", geometry.left()));
    }
    if (parts & qvcpSize) {
        geometry.setHeight(ReadInteger(name + "\\Height", geometry.height()));
        geometry.setWidth(ReadInteger(name + "\\Width", geometry.width()));
    }
    control.setGeometry(geometry);
}

void TqvRegistryStorage::WriteControlInformation(const QWidget& control, unsigned parts) const
{
    const std::string name = FromQString(control.objectName());
    const QRect geometry = control.geometry();
    if (parts & qvcpPosition) {
        WriteInteger(name + "\\Top", geometry.top());
        WriteInteger(name + "\\Left", geometry.left());
    }
    if (parts & qvcpSize) {
        WriteInteger(name + "\\Height", geometry.height());
        WriteInteger(name + "\\Width", geometry.width());
    }
}

void TqvRegistryStorage::CreateKey(const std::string& keyPath) const
{
    // A group exists in the settings file as soon as it holds a value; what can
    // fail is writing, which is checked here.
    if (!Open()->isWritable())
        throw Exception("Unable to create key '" + keyPath + "'");
}

void TqvRegistryStorage::SetRootPath(const std::string& path)
{
    // Stored without outer backslashes because SplitKeyPath adds the separators itself.
    if (path != m_rootPath)
        m_rootPath = StripAllBackslashes(path);
}

void TqvRegistryStorage::SetSubPath(const std::string& section)
{
    if (section != m_subPath)
        m_subPath = StripAllBackslashes(section);
}
