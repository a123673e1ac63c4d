// The profile reply of the application server, read from GBK by the protocol's reader and then into
// the user's profile. Whatever it holds, no blank may survive in the parsed fields.
#include "common/GbkCodec.h"
#include "protocol/UserInfoRecord.h"
#include "startup/UserInfoUnit.h"

#include <cstdint>
#include <cstdlib>

namespace {

void requireNoBlank(const QList<QByteArray>& items)
{
    for (const QByteArray& item : items) {
        if (item.contains(' '))
            std::abort();
    }
}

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
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const morlix::ProfileRecord record = morlix::readProfileRecord(bytes);
    requireNoBlank(record.holdings);
    requireNoBlank(record.fundFigures.value_or(QList<QByteArray>()));
    if (record.contest)
        requireNoBlank(QList<QByteArray>{record.contest->contestName, record.contest->permittedKinds,
                                         record.contest->initialCapital});

    morlix::TUserInfo profile;
    profile.ParseProfileReply(morlix::fromGbk(bytes));
    requireNoBlank(profile.MoneyValues);
    requireNoBlank(profile.Holdings);
    requireNoBlank({profile.ContestName, profile.PermittedKinds, profile.InitialCapital});
    return 0;
}
