#include "common/ProgramPaths.h"

#include <QFileInfo>

namespace morlix {

namespace {

// The real path when the file exists, else the cleaned absolute path.
QFileInfo realProgram(const QString& executablePath)
{
    const QFileInfo info(executablePath);
    const QString canonical = info.canonicalFilePath();
    return QFileInfo(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

} // namespace

QString programFolder(const QString& executablePath)
{
    return realProgram(executablePath).absolutePath();
}

QString configIniPath(const QString& executablePath)
{
    return programFolder(executablePath) + QStringLiteral("/config.ini");
}

QString userSettingsPath(const QString& executablePath)
{
    const QFileInfo program = realProgram(executablePath);
    const QString name = program.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts a hidden file's name, not an extension.
    const QString base = dot > 0 ? name.left(dot) : name;
    return program.absolutePath() + u'/' + base + QStringLiteral(".ini");
}

QString thisProgramPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString programFolderForThisProgram()
{
    return programFolder(thisProgramPath());
}

QString configIniPathForThisProgram()
{
    return configIniPath(thisProgramPath());
}

QString userSettingsPathForThisProgram()
{
    return userSettingsPath(thisProgramPath());
}

} // namespace morlix
