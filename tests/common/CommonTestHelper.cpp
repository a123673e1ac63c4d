// A child process for the tests that need a second process: one that holds the single-instance
// lock, and one that saves an INI file in a loop until it is killed.
#include "BigIniFile.h"
#include "common/FileLockInstanceGuard.h"
#include "common/IniFile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

int saveLoop(const QString& path)
{
    const morlix::IniFile first = morlix::test::bigIniFile(path, 'a');
    const morlix::IniFile second = morlix::test::bigIniFile(path, 'b');
    for (unsigned round = 0;; ++round) {
        std::puts("begin");
        std::fflush(stdout);
        if (!(round % 2 == 0 ? first : second).save()) {
            return 2;
        }
    }
}

// Reports whether it got the lock, then holds it until it is killed or its input closes.
int holdLock(const QString& folder, const QString& name)
{
    morlix::FileLockInstanceGuard guard(folder);
    std::puts(guard.acquire(name) ? "locked" : "refused");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "save-loop") == 0) {
        return saveLoop(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 4 && std::strcmp(argv[1], "hold-lock") == 0) {
        return holdLock(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    std::fputs("usage: common_test_helper save-loop PATH | hold-lock FOLDER NAME\n", stderr);
    return 1;
}
