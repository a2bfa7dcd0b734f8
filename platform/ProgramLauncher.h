#pragma once

// Every program the viewer starts is started here: the remote program, the
// viewer itself on a restart, and the desktop's opener (xdg-open) for web
// addresses, the help file and "mailto:" addresses, which in turn starts the
// browser or the mail program. Each gets the open-file soft limit the viewer
// was started with (StartingDescriptorLimit), not the raised one the viewer
// keeps for the GPRS modules. Arguments travel as a list, never through a
// shell, so no text in them can change what runs.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

// The desktop's opener, looked up on PATH; a failure to start it is told
// under this name.
inline constexpr char kDesktopOpener[] = "xdg-open";

// Starts the program with the arguments in the working folder (the current
// one when empty), detached: in a session of its own, not waited for, and
// outliving the viewer. A program name without a "/" is looked up on PATH.
// False when the program or the folder is missing or the program could not
// be executed.
bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder = {});

// Hands an address to the desktop's opener (kDesktopOpener) as its one
// argument; true when the opener started. An address without a scheme is
// refused.
bool OpenWithDesktop(const QUrl& url);

// While it lives, QDesktopServices::openUrl opens file, http, https and
// mailto addresses through OpenWithDesktop, whoever calls it (the plug-ins'
// windows too), instead of Qt's own start of the opener, which would give it
// the raised limit. The program keeps one for its life, made after the
// application object; main thread only.
class TDesktopOpening : public QObject {
    Q_OBJECT
public:
    // notOpened hears of each address whose opener did not start: the
    // caller of QDesktopServices::openUrl cannot, since its answer only says
    // that the address was handed on. Without one, that is only logged.
    explicit TDesktopOpening(std::function<void(const QUrl&)> notOpened = {});
    ~TDesktopOpening() override;
    TDesktopOpening(const TDesktopOpening&) = delete;
    TDesktopOpening& operator=(const TDesktopOpening&) = delete;

    Q_INVOKABLE void Open(const QUrl& url);

private:
    std::function<void(const QUrl&)> m_notOpened;
};
