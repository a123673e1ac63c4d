#include "tracking/TrackOrderText.h"

#include "common/GbkCodec.h"
#include "trading/DefineUnit.h"

namespace morlix {

namespace {

constexpr quint8 FilledStatus = 1;

QString escaped(QByteArrayView serverText)
{
    return fromGbk(serverText).toHtmlEscaped();
}

QString formatOleDate(double oleDate, const QString& format)
{
    return oleDateToDateTime(oleDate).toString(format);
}

// Without its leading and trailing spaces and control characters.
QByteArrayView trimmedName(QByteArrayView name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && static_cast<uchar>(name[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<uchar>(name[end - 1]) <= ' ')
        --end;
    return name.sliced(begin, end - begin);
}

} // namespace

QByteArray trackStockCode(const TrackOrderRecord& record)
{
    return record.StockCode.mid(4, 6);
}

QStringList trackOrderRow(const TrackOrderRecord& record, const QString& serverName,
                          const QString& serverAddress, const QString& expertPageUrl)
{
    const QString open = record.Status == FilledStatus ? QStringLiteral("<FONT color=\"clRed\">")
                                                       : QStringLiteral("<FONT color=\"clBlack\">");
    const QString close = QStringLiteral("</FONT>");
    const auto cell = [&](const QString& text) { return text.isEmpty() ? text : open + text + close; };

    const QString link = QStringLiteral("<A href=\"") + (serverAddress + expertPageUrl).toHtmlEscaped() +
                         escaped(record.ExpertId) + QStringLiteral("\">") + escaped(record.ExpertName) +
                         QStringLiteral("</A>");
    const double shownTime = record.DealTime != 0 ? record.DealTime : record.OrderTime;

    QStringList row;
    row.reserve(TrackOrderColumns);
    row << QString() << cell(serverName.toHtmlEscaped()) << cell(link)
        << cell(escaped(trackStockCode(record))) << cell(escaped(record.StockName))
        << cell(OrderKindName(record.OrderType)) << cell(formatTrackPrice(record.OrderPrice))
        << cell(QString::number(record.OrderVolume))
        << cell(record.DealPrice != 0 ? formatTrackPrice(record.DealPrice) : QString())
        << cell(formatOleDate(shownTime, QStringLiteral("yyyy.MM.dd hh:mm:ss")))
        << cell(OrderStatusName(record.Status));
    return row;
}

QStringList trackAlertLines(const TrackOrderRecord& record)
{
    const bool filled = record.Status == FilledStatus;
    return {
        QStringLiteral("<B><FONT face=\"Tahoma\" color=\"clblue\" size=\"9\">%1操作跟踪</FONT></B>")
            .arg(escaped(record.ExpertName)),
        QStringLiteral("<BR><BR>"),
        filled ? QStringLiteral("<FONT face=\"Tahoma\" color=\"clRed\" size=\"9\">")
               : QStringLiteral("<FONT face=\"Tahoma\" color=\"clBlack\" size=\"9\">"),
        QStringLiteral("[%1]<BR>")
            .arg(formatOleDate(filled ? record.DealTime : record.OrderTime, QStringLiteral("hh:mm:ss"))),
        QStringLiteral("%1 %2(%3) %4股<BR>")
            .arg(OrderKindName(record.OrderType), escaped(trimmedName(record.StockName)),
                 escaped(trackStockCode(record)), QString::number(record.OrderVolume)),
        filled ? QStringLiteral("成交价格:") + formatTrackPrice(record.DealPrice)
               : QStringLiteral("委托价格:") + formatTrackPrice(record.OrderPrice),
        QStringLiteral("</FONT>"),
    };
}

} // namespace morlix
