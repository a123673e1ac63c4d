/*
 * Runs Qt's modal open dialog and passes its result straight back, which is a null string when the
 * user cancels.
 */
#include "common/forms/QtFileDialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace morlix {

QString QtFileDialogs::chooseFileToOpen(const QString& caption, const QString& startPath,
                                        const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, startPath, filter);
}

} // namespace morlix
