/*
 * Translates a "|" filter list into Qt's form and runs a modal dialog for one existing file.
 */
#include "platform/bsSkinOpenSoundDialog.h"

#include "platform/QtText.h"

#include <QFileDialog>

namespace {

// "a (*.x)|*.x|b|*.y" -> "a (*.x);;b (*.y)": Qt reads the patterns from
// the description's parentheses.
QString QtFilter(const std::string& filter)
{
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Takes whole pairs only: in "a|*.x|b" the lone "b" is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // "b|*.y;*.z" becomes "b (*.y *.z)". A description that already has a parenthesis is kept,
        // and its own pattern part is ignored.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                           QLatin1Char(')');
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

bool TbsSkinOpenSoundDialog::Execute(QWidget* parent)
{
    QFileDialog dialog(parent, ToQString(Title), QString(), QtFilter(Filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // On cancel FileName keeps its earlier value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = FromQString(dialog.selectedFiles().front());
    return true;
}
