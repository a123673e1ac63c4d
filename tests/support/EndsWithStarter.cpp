#include "EndsWithStarter.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace morlix::test {

void endWithStarter(QProcess& process)
{
    const pid_t starter = ::getpid();
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed. A
    // starter that died before the prctl took effect is noticed by the changed parent.
    process.setChildProcessModifier([starter] {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != starter)
            ::_exit(127);
    });
}

} // namespace morlix::test
