#pragma once

class QProcess;

namespace morlix::test {

// Makes every program that `process` starts from now on receive SIGKILL when its starter ends, however
// it ends (a crash or a SIGKILL included), so that a failed test or benchmark never leaves a server
// running. The kernel ties this to the thread that forks, not the process: start the program from a
// thread that lives as long as the starter (the main thread, where tests and benchmarks start theirs).
void endWithStarter(QProcess& process);

} // namespace morlix::test
