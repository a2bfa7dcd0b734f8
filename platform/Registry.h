#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <string>

// The registry of the system stands on QSettings: the per-user and the
// machine-wide scope, organisation "Quorvel". A registry key path such as
// "Software\Quorvel\TavrolViewer" is the group path "Software/Quorvel/TavrolViewer".
enum class RegistryRoot { CurrentUser, LocalMachine };

std::unique_ptr<QSettings> OpenRegistry(RegistryRoot root);

// Points both scopes at files under folder (tests; also a portable set-up).
void RedirectRegistry(const QString& folder);

// "Software\Quorvel\TavrolViewer" -> "Software/Quorvel/TavrolViewer", no
// leading or trailing separator.
QString RegistryGroupPath(const std::string& keyPath);

// The program's machine-wide key, home of its configurable settings.
inline constexpr const char* kViewerKey = "Software\\Quorvel\\TavrolViewer";

// A text value of the machine-wide program key; fallback when missing.
std::string ReadMachineSetting(const std::string& name, const std::string& fallback);
