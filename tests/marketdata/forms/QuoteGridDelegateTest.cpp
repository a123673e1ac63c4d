/*
 * Checks how quote cells look and react inside a real QTableView. One test sends a parsed quote
 * reply through the grid and its table model, lets the delegate paint it and counts coloured
 * pixels in a grabbed image. The other sends mouse moves to the viewport and reads back the cursor
 * shape. Both set up the grids before the model and show the view before asking it for cell
 * rectangles.
 */
#include "marketdata/forms/QuoteGridDelegate.h"
#include "marketdata/forms/PriceCellCursor.h"

#include "GuiApplication.h"
#include "common/StringGrid.h"
#include "common/forms/StringGridTableModel.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteGridDrawing.h"
#include "marketdata/QuoteReply.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTableView>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// Pixels of a cell whose colour is close to `rgb`.
int pixelsNear(const QImage& image, const QRect& rect, QRgb rgb)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Each channel has to differ by less than 40, so for pure red (216, 39, 39) counts and
            // (215, 0, 0) does not. The margin admits some of the blended edge pixels of text.
            if (std::abs(qRed(pixel) - qRed(rgb)) < 40 && std::abs(qGreen(pixel) - qGreen(rgb)) < 40 &&
                std::abs(qBlue(pixel) - qBlue(rgb)) < 40)
                ++count;
        }
    }
    return count;
}

TEST(QuoteGridDelegate, PaintsTheDrawingRules)
{
    guiApplication();
    StringGrid book;
    StringGrid quotes;
    SetupBookGrid(book);
    SetupQuoteGrid(quotes, book);
    // The last price 11.00 lies above the previous close 10.00, the bid 9.00 below it and the ask
    // 10.00 on it, so one record covers all three colour cases.
    QByteArray reply = "600000,A,0,11.00,0,9.00,10.00,100,10000,10.00,10.00";
    const auto rows = ProcessQuoteReply(reply, "1600000");
    ASSERT_TRUE(rows.ok());
    applyQuoteRows(quotes, *rows, 1, nullptr);

    StringGridTableModel model(quotes, StringGridTableModel::HeaderRow::FromFirstRow);
    QTableView view;
    view.setModel(&model);
    QuoteGridDelegate delegate(QuoteGridDelegate::Kind::Quotes, quotes, model);
    view.setItemDelegate(&delegate);
    view.resize(900, 120);
    view.show();
    const QImage image = view.viewport()->grab().toImage();
    const auto cell = [&](QuoteColumn column) { return view.visualRect(model.index(0, col(column))); };

    EXPECT_GT(pixelsNear(image, cell(QuoteColumn::Last), qRgb(255, 0, 0)), 0); // rising
    EXPECT_GT(pixelsNear(image, cell(QuoteColumn::Bid), qRgb(0, 128, 0)), 0);  // below the close
    EXPECT_EQ(pixelsNear(image, cell(QuoteColumn::Ask), qRgb(255, 0, 0)), 0);  // at the close
    EXPECT_EQ(pixelsNear(image, cell(QuoteColumn::Code), qRgb(255, 0, 0)), 0);
}

TEST(PriceCellCursor, HandOverBidAndAskOfDataRows)
{
    guiApplication();
    StringGrid book;
    StringGrid quotes;
    SetupBookGrid(book);
    SetupQuoteGrid(quotes, book);
    StringGridTableModel model(quotes, StringGridTableModel::HeaderRow::FromFirstRow);
    QTableView view;
    view.setModel(&model);
    new PriceCellCursor(view, model, &isQuotePriceCell);
    view.resize(900, 120);
    view.show();
    const auto moveTo = [&](QuoteColumn column) {
        const QPointF at = view.visualRect(model.index(0, col(column))).center();
        // sendEvent delivers the move before it returns, so the shape can be read on the next line
        // without running an event loop.
        QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
        return view.viewport()->cursor().shape();
    };
    EXPECT_EQ(moveTo(QuoteColumn::Bid), Qt::PointingHandCursor);
    // Last comes between the two price cells to show that the hand is taken back and then set
    // again.
    EXPECT_EQ(moveTo(QuoteColumn::Last), Qt::ArrowCursor);
    EXPECT_EQ(moveTo(QuoteColumn::Ask), Qt::PointingHandCursor);
}

} // namespace
} // namespace morlix::test
