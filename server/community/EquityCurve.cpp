/*
 * Draws an account's assets over time as one inline SVG string. The series runs from the starting
 * capital through the closing assets to the present value; it fixes the vertical scale, and two
 * small mappings turn index and value into coordinates for the line and its labels. Nothing is
 * kept between calls.
 */
#include "community/EquityCurve.h"

#include "community/Html.h"

#include <algorithm>

namespace morlix::server {

namespace {

// Sizes are in SVG units. The margins leave a plot of 538 by 196, with room on the left for money
// labels and below for the captions.
constexpr int width = 640;
constexpr int height = 240;
constexpr int left = 86;
constexpr int right = 16;
constexpr int top = 14;
constexpr int bottom = 30;

// QString::number ignores the locale, so the decimal sign is always the point that SVG coordinates
// need.
QString number(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

QString equityCurveSvg(double capital, const QList<ClosingAssets>& days, double now)
{
    // Capital and the present value are always in the list, so it has at least two entries and xOf
    // never divides by zero.
    QList<double> values{capital};
    for (const ClosingAssets& day : days)
        values.append(day.assets);
    values.append(now);
    double low = *std::min_element(values.cbegin(), values.cend());
    double high = *std::max_element(values.cbegin(), values.cend());
    // The second term keeps the range above zero when all values are equal: a flat 100000 gets a
    // pad of 20. With capital 100000, one close of 103000 and 102000 now, the pad is 300 and the
    // scale runs from 99700 to 103300.
    const double pad = std::max((high - low) * 0.1, std::max(capital, 1.0) * 0.0002);
    low -= pad;
    high += pad;
    const double plotWidth = width - left - right;
    const double plotHeight = height - top - bottom;
    const auto xOf = [&](qsizetype i) {
        return left + plotWidth * static_cast<double>(i) / (values.size() - 1);
    };
    // SVG y grows downwards, hence high - v. In that example 103000 lands at 30.3 and the capital
    // at 193.7.
    const auto yOf = [&](double v) { return top + plotHeight * (high - v) / (high - low); };

    QString points;
    for (qsizetype i = 0; i < values.size(); ++i)
        points += number(xOf(i)) + u',' + number(yOf(values[i])) + u' ';
    // Red stands for a gain and green for a loss, as is usual on Chinese charts; breaking even
    // counts as a gain.
    const bool gained = now >= capital;
    const QString first = days.isEmpty() ? QStringLiteral("开始") : days.front().day.toString(Qt::ISODate);

    QString svg =
        QStringLiteral("<svg class=\"curve\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" "
                       "width=\"%1\" height=\"%2\" role=\"img\" aria-label=\"资产曲线\">")
            .arg(width)
            .arg(height);
    svg += QStringLiteral(
               "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#fbfcfe\" stroke=\"#d5dbe5\"/>")
               .arg(left)
               .arg(top)
               .arg(number(plotWidth), number(plotHeight));
    svg += QStringLiteral("<line class=\"capital\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#888\" "
                          "stroke-dasharray=\"5 4\"/>")
               .arg(left)
               .arg(number(yOf(capital)), number(left + plotWidth));
    svg += QStringLiteral("<polyline class=\"assets\" fill=\"none\" stroke=\"%1\" stroke-width=\"2\" "
                          "points=\"%2\"/>")
               .arg(gained ? QStringLiteral("#c62828") : QStringLiteral("#1b7f3b"), points.trimmed());
    const auto label = [&](double y, const QString& text, const QString& colour) {
        return QStringLiteral(
                   "<text x=\"%1\" y=\"%2\" text-anchor=\"end\" font-size=\"12\" fill=\"%3\">%4</text>")
            .arg(left - 6)
            .arg(number(y + 4), colour, htmlEscape(text));
    };
    svg += label(yOf(capital), moneyText(capital), QStringLiteral("#555"));
    // Taking the pad off gives back the real highest value. It is labelled only when more than 14
    // units above the capital label, so the texts do not overlap; the lowest value follows the
    // same rule below.
    if (yOf(high - pad) < yOf(capital) - 14)
        svg += label(yOf(high - pad), moneyText(high - pad), QStringLiteral("#c62828"));
    if (yOf(low + pad) > yOf(capital) + 14)
        svg += label(yOf(low + pad), moneyText(low + pad), QStringLiteral("#1b7f3b"));
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"12\" fill=\"#555\">%3</text>")
               .arg(left)
               .arg(height - 10)
               .arg(htmlEscape(first));
    svg +=
        QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" font-size=\"12\" fill=\"#555\">%3</text>")
            .arg(number(left + plotWidth))
            .arg(height - 10)
            .arg(htmlEscape(QStringLiteral("现在 %1").arg(moneyText(now))));
    return svg + QStringLiteral("</svg>");
}

} // namespace morlix::server
