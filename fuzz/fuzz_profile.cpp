// The profile reply of the application server, read from GBK. Whatever it holds, no blank may survive
// in the parsed fields.
#include "common/GbkCodec.h"
#include "startup/UserInfoUnit.h"

#include <cstdint>
#include <cstdlib>

namespace {

void requireNoBlank(const QStringList& items)
{
    for (const QString& item : items) {
        if (item.contains(QLatin1Char(' ')))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morlix::TUserInfo profile;
    profile.ParseProfileReply(morlix::fromGbk(QByteArrayView(data, static_cast<qsizetype>(size))));
    requireNoBlank(profile.MoneyValues);
    requireNoBlank(profile.Holdings);
    requireNoBlank({profile.ContestName, profile.PermittedKinds, profile.InitialCapital});
    return 0;
}
