/*
 * Builds the list of mailto handlers once, in the constructor, and hands out its entries by index
 * afterwards. For each application folder, in Qt's order of precedence, the constructor gathers
 * the .desktop files, reads them with DesktopEntry, drops those that do not qualify and resolves
 * the program of the rest to a path. Nothing refreshes the list later, so a newly installed
 * program shows up only in a new object.
 */
#include "components/qvManipulaMAPI.h"

#include "platform/Exception.h"
#include "platform/QtText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// The keys of the [Desktop Entry] group; localised keys are left out.
QHash<QString, QString> DesktopEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream in(&file);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals < 1 covers a line without "=" (-1) and one with an empty key (0). Splitting at
        // the first "=" keeps later ones in the value: "Exec=env A=b prog" gives "env A=b prog".
        if (!inEntry || line.startsWith(QLatin1Char('#')) || equals < 1)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!key.contains(QLatin1Char('[')))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// The program of an Exec line: its first word, quoted or not.
QString ProgramOf(const QString& exec)
{
    // For "/opt/my app/run" in quotes, close is 16 and the 15 characters between the quotes are
    // returned. With no closing quote, -1 takes the rest of the line.
    if (exec.startsWith(QLatin1Char('"'))) {
        const qsizetype close = exec.indexOf(QLatin1Char('"'), 1);
        return exec.mid(1, close < 0 ? -1 : close - 1);
    }
    return exec.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

bool IsTrue(const QString& value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

TJclSimpleMapi::TJclSimpleMapi()
{
    QSet<QString> seen;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // QDirIterator promises no order, so sorting keeps the list the same from run to run.
        files.sort();
        for (const QString& path : files) {
            // The desktop file id: the path below the folder, "/" as "-".
            const QString id = QDir(folder).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            // The id is recorded before the checks below, so a Hidden entry still masks the same
            // id in a later folder.
            seen.insert(id);
            const QHash<QString, QString> entry = DesktopEntry(path);
            const QStringList types = entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (IsTrue(entry.value(QStringLiteral("Hidden"))) ||
                entry.value(QStringLiteral("Type"), QStringLiteral("Application")) != QLatin1String("Application") ||
                !types.contains(QLatin1String("x-scheme-handler/mailto")))
                continue;
            QString program = entry.value(QStringLiteral("TryExec"));
            if (program.isEmpty())
                program = ProgramOf(entry.value(QStringLiteral("Exec")));
            // An absolute path must itself be executable; a bare name is searched for in PATH.
            const QString found = QFileInfo(program).isAbsolute()
                                      ? (QFileInfo(program).isExecutable() ? program : QString())
                                      : QStandardPaths::findExecutable(program);
            TJclMapiClient client;
            client.ClientName = FromQString(entry.value(QStringLiteral("Name")));
            client.ClientPath = FromQString(found.isEmpty() ? program : found);
            client.RegKeyName = FromQString(id);
            // A client whose program was not found stays in the list, with the unresolved name as
            // its path and Valid false.
            client.Valid = !program.isEmpty() && !found.isEmpty();
            m_clients.push_back(std::move(client));
        }
    }
}

const TJclMapiClient& TJclSimpleMapi::Client(int index) const
{
    if (index < 0 || index >= ClientCount())
        ListIndexError(index);
    return m_clients[static_cast<std::size_t>(index)];
}

void GetClient(const TJclSimpleMapi& mapi, TJclMapiClient& client, int index)
{
    // An index outside the list raises here, before client is written, so the caller's record
    // stays as it was.
    const TJclMapiClient& found = mapi.Client(index);
    client.ClientName = found.ClientName;
    client.ClientPath = found.ClientPath;
    client.RegKeyName = found.RegKeyName;
    client.Valid = found.Valid;
}
