#pragma once

#include "protocol/TrackProtocol.h"

#include <QHash>
#include <QStringList>

namespace morlix {

// Texts that the tracking window shows for a pushed order, in the grid's and the alert's mini-HTML.
// Texts that come from the server (names, ids, stock names) are escaped, so that they show as they
// are and never add markup or links.

inline constexpr int TrackOrderColumns = 11;

// Server texts as shown (decoded from GBK and escaped), remembered because the same expert and stock
// names come back with every order. It holds at most MaxEntries texts and starts over when full, so
// a server that sends endless new names cannot make it grow without bound.
class ShownTextCache
{
public:
    static constexpr qsizetype MaxEntries = 8192;
    QString shown(QByteArrayView serverText);

private:
    QHash<QByteArray, QString> m_texts;
};

// The 11 cells of an order row. serverName is the server's short name ("未知" when unknown),
// serverAddress the Ip of its server entry (empty when none), expertPageUrl the expert home page
// address up to "?userid=". Every non-empty cell is wrapped in a red font tag for a filled order and
// a black one otherwise; column 8 stays empty without a deal price; column 9 shows the deal time, or
// the order time when there is no deal time.
QStringList trackOrderRow(const TrackOrderRecord& record, const QString& serverName,
                          const QString& serverAddress, const QString& expertPageUrl, ShownTextCache& texts);

// The lines of the alert message for a pushed order.
QStringList trackAlertLines(const TrackOrderRecord& record, ShownTextCache& texts);

} // namespace morlix
