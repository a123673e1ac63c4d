#pragma once

#include <QString>
#include <QStringList>

namespace morlix {

enum class WindowShow { Normal, Hidden };

// Starts another program, detached, without a shell: the arguments reach it exactly as given.
class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;
    virtual bool start(const QString& program, const QStringList& arguments, WindowShow show) = 0;
};

// Starts the program with QProcess::startDetached: no shell, the child outlives this process, its
// working folder is ours. WindowShow::Hidden has no meaning for an X11 program started detached (a
// program decides itself whether it maps a window), so it is accepted and ignored.
class DetachedProgramStarter final : public ProgramStarter
{
public:
    bool start(const QString& program, const QStringList& arguments, WindowShow show) override;
};

} // namespace morlix
