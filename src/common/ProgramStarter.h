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

class DetachedProgramStarter final : public ProgramStarter
{
public:
    bool start(const QString& program, const QStringList& arguments, WindowShow show) override;
};

} // namespace morlix
