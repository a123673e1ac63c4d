#include "admin/AccountList.h"

#include <QStringList>

namespace morlix::server {

namespace {

const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QStringList cellsOf(const AccountListing& account)
{
    return {account.name,
            account.nickName,
            account.vip ? QStringLiteral("prize") : QStringLiteral("free"),
            account.created.isValid() ? account.created.toLocalTime().toString(timeFormat) : QString(),
            account.signedIn ? account.signedIn->toLocalTime().toString(timeFormat) : QString(),
            account.disabled ? QStringLiteral("yes") : QStringLiteral("no")};
}

const QStringList header = {QStringLiteral("name"),         QStringLiteral("nickname"),
                            QStringLiteral("contest"),      QStringLiteral("created"),
                            QStringLiteral("last_sign_in"), QStringLiteral("disabled")};

// Columns on a terminal: CJK and full-width characters take two cells.
int displayWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

// A spreadsheet would run a cell that begins like a formula; nicknames come from anyone who registers.
QString csvCell(QString text)
{
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return text;
}

} // namespace

QString accountsTable(const QList<AccountListing>& accounts)
{
    QList<QStringList> rows{header};
    for (const AccountListing& account : accounts)
        rows.append(cellsOf(account));
    QList<int> widths(header.size(), 0);
    for (const QStringList& row : std::as_const(rows)) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = qMax(widths[i], displayWidth(row[i]));
    }
    QStringList lines;
    for (const QStringList& row : std::as_const(rows)) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            const bool last = i + 1 == row.size();
            line += row[i] + (last ? QString() : QString(widths[i] - displayWidth(row[i]) + 2, u' '));
        }
        lines.append(line);
    }
    lines.append(QStringLiteral("%1 accounts").arg(accounts.size()));
    return lines.join(u'\n');
}

QString accountsCsv(const QList<AccountListing>& accounts)
{
    QStringList lines{header.join(u',')};
    for (const AccountListing& account : accounts) {
        QStringList cells;
        for (const QString& cell : cellsOf(account))
            cells.append(csvCell(cell));
        lines.append(cells.join(u','));
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace morlix::server
