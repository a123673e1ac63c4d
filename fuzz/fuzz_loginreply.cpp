// The login reply is JSON from the application server, read from GBK by the protocol's reader and
// then into the user's profile.
#include "common/GbkCodec.h"
#include "protocol/UserInfoRecord.h"
#include "startup/UserInfoUnit.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    morlix::LoginRecord record;
    static_cast<void>(morlix::readLoginRecord(bytes, record));
    morlix::TUserInfo profile;
    static_cast<void>(profile.ParseLoginReply(morlix::fromGbk(bytes)));
    return 0;
}
