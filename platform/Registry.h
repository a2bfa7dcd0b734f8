#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <mutex>
#include <string>

// The registry of the system stands on QSettings: the per-user and the
// machine-wide scope, organisation "Quorvel". A registry key path such as
// "Software\Quorvel\TavrolViewer" is the group path "Software/Quorvel/TavrolViewer".
enum class RegistryRoot { CurrentUser, LocalMachine };

// One open scope of the registry. Qt keeps the settings files of the whole
// process in one cache that every QSettings object shares, from any thread,
// under Qt's own locks; those are sound but a thread checker cannot see them,
// and reports every two threads that meet in the cache (two polling threads
// reading the link pass phrase, say). So every settings object of ours is
// made, used and freed under one lock of ours, which a handle holds for its
// object's life. Keep a handle briefly, on the thread that opened it, and never
// across a wait or a call into another thread; a thread may open another
// handle while it holds one.
class RegistryHandle {
public:
    explicit RegistryHandle(RegistryRoot root);
    QSettings* operator->() const { return m_settings.get(); }
    QSettings& operator*() const { return *m_settings; }

private:
    std::unique_lock<std::recursive_mutex> m_lock; // taken before the object is made, let go after it is freed
    std::unique_ptr<QSettings> m_settings;
};

RegistryHandle OpenRegistry(RegistryRoot root);

// Points both scopes at files under folder (tests; also a portable set-up).
// Qt's table of folders is read by every settings object made: it is changed
// under the handles' lock.
void RedirectRegistry(const QString& folder);

// "Software\Quorvel\TavrolViewer" -> "Software/Quorvel/TavrolViewer", no
// leading or trailing separator.
QString RegistryGroupPath(const std::string& keyPath);

// The program's machine-wide key, home of its configurable settings.
inline constexpr const char* kViewerKey = "Software\\Quorvel\\TavrolViewer";

// A text value of the machine-wide program key; fallback when missing.
std::string ReadMachineSetting(const std::string& name, const std::string& fallback);
