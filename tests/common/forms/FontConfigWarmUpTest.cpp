#include "common/forms/FontConfigWarmUp.h"
#include "GuiApplication.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace morlix {
namespace {

// Text measured while the warm-up runs, or after it, measures the same; the warm-up may be waited
// for any number of times or not at all.
TEST(FontConfigWarmUp, TextMeasuresTheSameWithOrWithoutWaiting)
{
    test::guiApplication();
    const QString text = QStringLiteral("持仓股票 8,888,800");
    int whileLoading = 0;
    {
        FontConfigWarmUp warmUp;
        whileLoading = QFontMetrics(QFont()).horizontalAdvance(text);
    }
    FontConfigWarmUp warmUp;
    warmUp.wait();
    warmUp.wait();
    EXPECT_GT(whileLoading, 0);
    EXPECT_EQ(QFontMetrics(QFont()).horizontalAdvance(text), whileLoading);
}

} // namespace
} // namespace morlix
