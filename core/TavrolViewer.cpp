// The program entry. The start-up of the whole viewer (splash screen, global
// data module, main window, model registry) lands step by step; until the main
// window exists this entry checks what is built and says what is not.
#include "core/qvSqliteApi.h"
#include "platform/Exception.h"
#include "platform/QtText.h"

#include <QApplication>
#include <QMessageBox>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    const bool headless = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                          qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrol Viewer"));

    QString report;
    int exitCode = 0;
    try {
        TqvSqliteServer engine("", kEngineLibraryName);
        report = QStringLiteral("The SQLite engine loaded and the settings stores are ready.");
    } catch (const Exception& e) {
        report = ToQString(e.Message());
        exitCode = 1;
    }
    report += QStringLiteral(
        "\n\nThis build of Tavrol Viewer does not have its main window yet: it cannot open data files, "
        "connect to monitoring servers or GPRS modules, or show instruments and alarms.");
    std::fprintf(stdout, "%s\n", report.toLocal8Bit().constData());
    if (!headless)
        QMessageBox::information(nullptr, QStringLiteral("Tavrol Viewer"), report);
    return exitCode;
}
