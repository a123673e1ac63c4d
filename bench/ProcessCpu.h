#pragma once

#include <QList>

#include <sys/types.h>

namespace morlix::bench {

// CPU time (user and system) a process has used so far, in microseconds, read from /proc/<pid>/stat;
// -1 when the process is gone or the file does not read.
double processCpuMicros(pid_t pid);

// The sum over several processes; a process that cannot be read counts as 0.
double processesCpuMicros(const QList<pid_t>& pids);

} // namespace morlix::bench
