#include "platform/Registry.h"

#include "platform/QtText.h"

namespace {

std::recursive_mutex& SettingsLock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

RegistryHandle::RegistryHandle(RegistryRoot root) : m_lock(SettingsLock())
{
    const auto scope = root == RegistryRoot::LocalMachine ? QSettings::SystemScope : QSettings::UserScope;
    m_settings = std::make_unique<QSettings>(QSettings::NativeFormat, scope, QStringLiteral("Quorvel"),
                                             QStringLiteral("TavrolViewer"));
    // Per-user values never fall back to machine-wide ones, as in the registry.
    m_settings->setFallbacksEnabled(false);
}

RegistryHandle OpenRegistry(RegistryRoot root)
{
    return RegistryHandle(root);
}

void RedirectRegistry(const QString& folder)
{
    const std::lock_guard guard(SettingsLock());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/user"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, folder + QStringLiteral("/machine"));
}

QString RegistryGroupPath(const std::string& keyPath)
{
    QString path = ToQString(keyPath);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

std::string ReadMachineSetting(const std::string& name, const std::string& fallback)
{
    // The text is copied out and the value freed while the handle holds the
    // lock: the value shares its storage with the settings cache.
    const RegistryHandle settings(RegistryRoot::LocalMachine);
    const QString key = RegistryGroupPath(std::string(kViewerKey) + "\\" + name);
    const QVariant value = settings->value(key);
    if (!value.isValid())
        return fallback;
    return FromQString(value.toString());
}
