/*
 * Loads the embedded pictures and sets up the substitute for the digital font, each behind a
 * function-local static so that its preparation runs once, on the first call.
 */
#include "components/Resources.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>

#include <string>

// Resources of a static library are registered by hand, once.
static void InitComponentResources()
{
    Q_INIT_RESOURCE(components);
}

QPixmap ComponentPicture(std::string_view name)
{
    static const bool initialised = [] {
        InitComponentResources();
        return true;
    }();
    (void)initialised;
    QPixmap picture;
    picture.load(QStringLiteral(":/components/") + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    return picture;
}

void InstallDigitalFontFallback()
{
    // The installed families are read on the first call only; a font added later is not noticed.
    static const bool installed = [] {
        const QString wanted = QString::fromLatin1(kDigitalFontName);
        const QStringList families = QFontDatabase::families();
        if (families.contains(wanted, Qt::CaseInsensitive))
            return true;
        // The order is the preference: with both installed, the Classic one is taken and the loop
        // stops.
        for (const char* candidate : {"DSEG7 Classic", "DSEG7 Modern"}) {
            if (families.contains(QString::fromLatin1(candidate))) {
                QFont::insertSubstitution(wanted, QString::fromLatin1(candidate));
                break;
            }
        }
        return true;
    }();
    (void)installed;
}
