/*
 * Reads whole numbers from the configuration and replaces unusable ones by the range's fallback,
 * so callers get a number without handling errors.
 */
#include "common/ConfigRanges.h"

#include "common/IniFile.h"

#include <algorithm>

namespace morlix {

int readCheckedInteger(const IniFile& file, const ConfigRange& range, int maximum)
{
    const QString section = QString::fromLatin1(range.section);
    const QString key = QString::fromLatin1(range.key);
    const QByteArray text = file.readBytes(section, key, {});
    if (text.isEmpty())
        return range.fallback;
    // The caller's limit can only narrow the range: NewsWidth with a maximum of 1920 accepts 1 to
    // 1920.
    const int highest = std::min(range.maximum, maximum);
    bool isNumber = false;
    // Parsed as 64 bits, so 5000000000 is compared with the limits instead of wrapping into an
    // int.
    const qlonglong value = text.toLongLong(&isNumber, 10);
    if (isNumber && value >= range.minimum && value <= highest)
        return static_cast<int>(value);
    qWarning("config.ini [%s] %s=%s is not a whole number from %d to %d; %d is used instead", range.section,
             range.key, text.left(40).constData(), range.minimum, highest, range.fallback);
    return range.fallback;
}

int quoteIntervalMs(const IniFile& config)
{
    // At most 3600 * 1000 = 3,600,000, which fits an int.
    return readCheckedInteger(config, ConfigRanges::QuoteIntervalSeconds) * 1000;
}

} // namespace morlix
