#include "platform/Registry.h"

#include "platform/QtText.h"

std::unique_ptr<QSettings> OpenRegistry(RegistryRoot root)
{
    const auto scope = root == RegistryRoot::LocalMachine ? QSettings::SystemScope : QSettings::UserScope;
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, scope, QStringLiteral("Quorvel"),
                                                QStringLiteral("TavrolViewer"));
    // Per-user values never fall back to machine-wide ones, as in the registry.
    settings->setFallbacksEnabled(false);
    return settings;
}

void RedirectRegistry(const QString& folder)
{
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
    const auto settings = OpenRegistry(RegistryRoot::LocalMachine);
    const QString key = RegistryGroupPath(std::string(kViewerKey) + "\\" + name);
    const QVariant value = settings->value(key);
    if (!value.isValid())
        return fallback;
    return FromQString(value.toString());
}
