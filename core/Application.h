#pragma once

#include <QApplication>

#include <string>

// The application object of the program. An exception that escapes an event
// handler ends in notify, which hands it to the crash reporter (the
// application's exception display) and carries on with the next event.
class TApplication : public QApplication {
    Q_OBJECT
public:
    // Also sets the C numeric locale, which the QApplication constructor
    // replaced with the user's: numbers use "." as decimal mark throughout.
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The application title, by which the crash reporter and the plain
    // message boxes name the program. It is kept here, not handed to Qt as
    // the application display name: the desktop platforms append that name,
    // after a dash, to the title of every window, and each window and box
    // shows the title it is given alone.
    static void SetTitle(const std::string& title);
    static std::string Title();

    // The help file, beside the program.
    std::string HelpFile;

    // The application's exception display for an exception caught outside
    // the event loop (start-up): a thrown std::exception is shown with its
    // message, any other thrown object as an exception with an empty message.
    static void ShowException(std::exception_ptr error, QObject* related = nullptr);
};
