#pragma once

#include "common/IniFile.h"

namespace morlix::test {

// An INI file of about two megabytes whose values are all `fill`: large enough that saving it takes
// many writes, so a process killed while saving is caught in the middle.
inline IniFile bigIniFile(const QString& path, char fill)
{
    QByteArray text("[Big]\r\n");
    const QByteArray value(200, fill);
    for (int i = 0; i < 10000; ++i) {
        text += 'k' + QByteArray::number(i) + '=' + value + "\r\n";
    }
    return IniFile::fromBytes(text, path);
}

} // namespace morlix::test
