// The charts beside the quote area's book: reading a quote server's 500 daily bars and 240 minute bars,
// and one paint of each chart at 600 x 300, beside one paint of the quote grid at the same size, all
// offscreen in the same run.

#include "SyntheticQuoteReply.h"
#include "common/StringGrid.h"
#include "common/forms/StringGridTableModel.h"
#include "marketdata/ChartData.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/forms/ChartPictures.h"
#include "marketdata/forms/QuoteGridDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace morlix;

constexpr QSize paintSize(600, 300);

// Takes the price itself, unlike bench::priceText, which takes whole hundredths.
QByteArray priceText(double price)
{
    return QByteArray::number(price, 'f', 2);
}

// A trading day of 240 minutes, 09:30 to 15:00 without the break, as the contest server writes it.
QByteArray minuteReply()
{
    // The price in the head is the one the walk below starts from.
    QByteArray text = "600000,20261216,10.50";
    double price = 10.5;
    double turnover = 0.0;
    qint64 volume = 0;
    for (int i = 0; i < 240; ++i) {
        // Minute 119 is 570 + 119 = 689, written 1129; minute 120 is 780, written 1300; the last
        // one, 239, is 899, written 1459.
        const int minute = i < 120 ? 9 * 60 + 30 + i : 13 * 60 + i - 120;
        // A sine instead of random steps, so that every run parses and paints the same data.
        price += std::sin(i * 0.37) * 0.02;
        // Never below 2000, so the running volume is above zero from the first minute and can be
        // divided by.
        const qint64 traded = 100 * (20 + (i * 37) % 300);
        volume += traded;
        turnover += static_cast<double>(traded) * price;
        // Each entry mixes two spans: the average is turnover over volume since the open, while
        // the last number is the volume of this minute alone.
        text += ';' + QByteArray::number(minute / 60).rightJustified(2, '0') +
                QByteArray::number(minute % 60).rightJustified(2, '0') + ',' + priceText(price) + ',' +
                QByteArray::number(turnover / static_cast<double>(volume), 'f', 3) + ',' +
                QByteArray::number(traded);
    }
    return text;
}

// 500 daily bars after a head with the code and the bar count. The count is written as text, so it
// has to change together with the loop's limit.
QByteArray dayReply()
{
    QByteArray text = "600000,500";
    double close = 10.0;
    QDate day(2024, 1, 2);
    for (int i = 0; i < 500; ++i) {
        // Each bar opens within 1% of the previous close and closes within 3% of it. `open` must
        // be computed before `close` is overwritten.
        const double open = close * (1.0 + std::sin(i * 0.9) * 0.01);
        close = close * (1.0 + std::sin(i * 0.23) * 0.03);
        // Derived from the larger and the smaller of open and close, so that both lie inside the
        // bar's range.
        const double high = std::max(open, close) * 1.01;
        const double low = std::min(open, close) * 0.99;
        text += ';' + day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + ',' + priceText(open) + ',' +
                priceText(high) + ',' + priceText(low) + ',' + priceText(close) + ',' +
                QByteArray::number(100 * (5000 + (i * 7919) % 60000));
        // Weekends get a bar too; the dates only have to rise without repeating.
        day = day.addDays(1);
    }
    return text;
}

// Times the parser alone: the reply is built once before the loop. DoNotOptimize keeps the
// compiler from dropping a result that nothing reads.
void BM_ParseDayChart500(benchmark::State& state)
{
    const QByteArray reply = dayReply();
    for (auto _ : state) {
        Result<DayChart> chart = parseDayChart(reply);
        benchmark::DoNotOptimize(chart);
    }
    // Lets the benchmark report bytes per second beside the time per pass.
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_ParseDayChart500)->Unit(benchmark::kMicrosecond);

void BM_ParseMinuteChart240(benchmark::State& state)
{
    const QByteArray reply = minuteReply();
    for (auto _ : state) {
        Result<MinuteChart> chart = parseMinuteChart(reply);
        benchmark::DoNotOptimize(chart);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_ParseMinuteChart240)->Unit(benchmark::kMicrosecond);

// The chart's paint event: the white ground, the picture laid out and drawn with the crosshair.
void BM_PaintMinuteChart600x300(benchmark::State& state)
{
    // Parsed outside the loop, so that only painting is timed.
    const MinuteChart chart = parseMinuteChart(minuteReply()).value();
    QImage image(paintSize, QImage::Format_ARGB32_Premultiplied);
    const QFont font = QApplication::font();
    for (auto _ : state) {
        // Created and ended within each pass, since an image takes one active painter at a time.
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        MinuteChartPicture(chart, image.rect(), font).paint(painter, QPoint(300, 100));
    }
}
BENCHMARK(BM_PaintMinuteChart600x300)->Unit(benchmark::kMicrosecond);

void BM_PaintDayChart600x300(benchmark::State& state)
{
    const DayChart chart = parseDayChart(dayReply()).value();
    DayChartPicture::Averages averages;
    // Computed before the loop, so the averages' cost is not part of the paint time.
    for (size_t a = 0; a < averages.size(); ++a)
        averages[a] = movingAverage(chart.bars, DayChartPicture::averageDays[a]);
    QImage image(paintSize, QImage::Format_ARGB32_Premultiplied);
    const QFont font = QApplication::font();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        DayChartPicture(chart, averages, 440, 60, image.rect(), font).paint(painter, QPoint(300, 100));
    }
}
BENCHMARK(BM_PaintDayChart600x300)->Unit(benchmark::kMicrosecond);

// The baseline: the quote grid's view with its delegate, twelve stocks, rendered at the same size.
void BM_PaintQuoteGrid600x300(benchmark::State& state)
{
    // Both grids are declared before the model and the view built on them, and so are destroyed
    // after them.
    StringGrid book;
    StringGrid quotes;
    SetupBookGrid(book);
    SetupQuoteGrid(quotes, book);
    QByteArray codeText;
    // Fills codeText as well, which the parser needs to match the reply to its request; hence a
    // statement of its own before the parse.
    const QByteArray reply = bench::syntheticQuoteReply(12, codeText);
    applyQuoteRows(quotes, ProcessQuoteReply(reply, codeText).value(), 1, &book);
    StringGridTableModel model(quotes, StringGridTableModel::HeaderRow::FromFirstRow);
    QTableView view;
    view.setModel(&model);
    // The view does not take ownership of a delegate; the parent given as the last argument is
    // what deletes it.
    view.setItemDelegate(new QuoteGridDelegate(QuoteGridDelegate::Kind::Quotes, quotes, model, &view));
    view.verticalHeader()->hide();
    view.resize(paintSize);
    QImage image(paintSize, QImage::Format_ARGB32_Premultiplied);
    view.render(&image); // lays the view out once, as showing it would
    for (auto _ : state)
        view.render(&image);
}
BENCHMARK(BM_PaintQuoteGrid600x300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which loads the platform plugin. With it
    // the paints need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before the benchmarks run, as they use fonts and a widget. It removes Qt's own
    // arguments before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
