#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>

namespace morlix::server {

// The rotating notice "cq/pmd.txt": GBK lines "text|link". It lives in the data folder as pmd.txt so
// that an operator can edit it; the server writes a first version when there is none. "{community}"
// in a line stands for the community site's root, filled in when the file is served, so the links
// follow the server's address and port.
class NoticeFile
{
public:
    explicit NoticeFile(QString path) : m_path(std::move(path)) {}

    [[nodiscard]] Status createIfMissing() const;
    [[nodiscard]] Result<QByteArray> read(const QString& communityUrl) const;

    static QByteArray defaultContent();

private:
    QString m_path;
};

} // namespace morlix::server
