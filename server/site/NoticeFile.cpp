/*
 * Keeps the notice text in a file that is written once with a default and read again on every
 * request for it, so an edit shows at the next read.
 */
#include "site/NoticeFile.h"

#include "common/GbkCodec.h"

#include <QFile>
#include <QSaveFile>

namespace morlix::server {

namespace {

// Pure ASCII, which GBK encodes as the same bytes, so read() can replace it without decoding the
// file.
const QByteArray communityPlaceholder = QByteArrayLiteral("{community}");

} // namespace

QByteArray NoticeFile::defaultContent()
{
    return toGbk(QStringLiteral("欢迎参加禾岚网模拟炒股大赛！|{community}\r\n"
                                "有奖比赛火热报名中，登录有奖比赛赢取奖品。|{community}vip.html\r\n"
                                "高手追踪：订制您关注的高手，第一时间获知操作。|{community}help.html\r\n"));
}

Status NoticeFile::createIfMissing() const
{
    if (QFile::exists(m_path))
        return Status::success();
    // The file appears under its name only at commit(), which also fails after a failed write, so
    // checking commit() covers both.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
    file.write(defaultContent());
    if (!file.commit())
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
    return Status::success();
}

// The address must end with "/", since the default lines continue it directly, as in
// "{community}vip.html".
Result<QByteArray> NoticeFile::read(const QString& communityUrl) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(file.errorString());
    return file.readAll().replace(communityPlaceholder, communityUrl.toUtf8());
}

} // namespace morlix::server
