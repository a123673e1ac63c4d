// The login reply is JSON from the application server, read from GBK.
#include "common/GbkCodec.h"
#include "startup/UserInfoUnit.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morlix::TUserInfo profile;
    static_cast<void>(
        profile.ParseLoginReply(morlix::fromGbk(QByteArrayView(data, static_cast<qsizetype>(size)))));
    return 0;
}
