// INI files as downloaded or left on disk: any bytes parse, every read answers, a rewrite keeps the
// file readable and what was written reads back.
#include "common/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    morlix::IniFile ini = morlix::IniFile::fromBytes(bytes);
    const QString sections[] = {QStringLiteral("server"), QStringLiteral("URL"), QStringLiteral("App")};
    for (const QString& section : sections) {
        for (const QString& key : ini.keys(section)) {
            (void)ini.readString(section, key, {});
            (void)ini.readInteger(section, key, 0);
            (void)ini.readBool(section, key, false);
        }
        (void)ini.sectionValues(section);
    }
    ini.writeInteger(QStringLiteral("server"), QStringLiteral("count"), 7);
    ini.writeString(QStringLiteral("新节"), QStringLiteral("名"), QStringLiteral("值"));
    const morlix::IniFile reread = morlix::IniFile::fromBytes(ini.toBytes());
    if (reread.readInteger(QStringLiteral("SERVER"), QStringLiteral("Count"), -1) != 7 ||
        reread.readString(QStringLiteral("新节"), QStringLiteral("名"), {}) != QStringLiteral("值")) {
        std::abort();
    }
    return 0;
}
