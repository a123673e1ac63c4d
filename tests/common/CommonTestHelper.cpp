// A child process for the tests that need a second process: one that holds the single-instance
// lock, and one that saves an INI file in a loop until it is killed.
#include "BigIniFile.h"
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

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "save-loop") == 0) {
        return saveLoop(QString::fromLocal8Bit(argv[2]));
    }
    std::fputs("usage: common_test_helper save-loop PATH\n", stderr);
    return 1;
}
