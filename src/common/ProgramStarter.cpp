/*
 * Launches a program detached from this process, and reports failure for an empty program name.
 */
#include "common/ProgramStarter.h"

#include <QProcess>

namespace morlix {

bool DetachedProgramStarter::start(const QString& program, const QStringList& arguments, WindowShow)
{
    if (program.isEmpty()) {
        return false;
    }
    return QProcess::startDetached(program, arguments);
}

} // namespace morlix
