#include "ProcessCpu.h"

#include <QByteArray>
#include <QFile>

#include <unistd.h>

namespace morlix::bench {

double processCpuMicros(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray stat = file.readAll();
    // The command name in brackets may hold blanks; the fields counted below start after it.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return -1.0;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    // After the name: state is field 3 of the file, utime field 14 and stime field 15.
    constexpr qsizetype utimeAfterName = 11;
    if (fields.size() <= utimeAfterName + 1)
        return -1.0;
    const double ticks = fields[utimeAfterName].toDouble() + fields[utimeAfterName + 1].toDouble();
    return ticks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double processesCpuMicros(const QList<pid_t>& pids)
{
    double total = 0.0;
    for (const pid_t pid : pids)
        total += std::max(0.0, processCpuMicros(pid));
    return total;
}

} // namespace morlix::bench
