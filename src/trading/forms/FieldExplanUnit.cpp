/*
 * Shows a small pop-up of fixed texts and lets Qt end its life. ShowAt creates the widget, places
 * it beside the pointer and shows it; the constructor turns each entry of Lines into a label.
 */
#include "trading/forms/FieldExplanUnit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace morlix {

TFormFieldExplan::TFormFieldExplan(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // The pop-up must be created with new, and the pointer that ShowAt returns is good only until
    // it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(538, 300);

    auto* panel = new QFrame(this);
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    panel->setPalette(colours);
    panel->setFrameShape(QFrame::Box);

    auto* lines = new QVBoxLayout(panel);
    const QStringList texts = Lines();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* label = new QLabel(texts.at(i), panel);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (i == 0) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        lines->addWidget(label);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
}

TFormFieldExplan::~TFormFieldExplan() = default;

QStringList TFormFieldExplan::Lines()
{
    return {
        QStringLiteral("字段说明"),
        QStringLiteral("初始资金：本次帐号刚注册时给的资金总数"),
        QStringLiteral("可用资金：上日资金余额-冻结金额【如果股票买入】+解冻金额"),
        QStringLiteral("资产总值：可用资金+股票市值总和"),
        QStringLiteral("日均盈利：((总资产-初始资金)/初始资金)/比赛天数"),
        QStringLiteral("日 盈 利：上一交易日盈利率"),
        QStringLiteral("周 盈 利：上一周盈利率"),
        QStringLiteral("成 功 率：买卖股票盈利次数/总买卖次数"),
        QStringLiteral("段    位：如果选手周盈利率大于5%加一段，周盈利率小于5%减一段"),
        QStringLiteral("可用数量：可理解为当前可供卖出的股份数量"),
        QStringLiteral("买入成本：股票的单边成本价，只在发生买入是变化，卖出时不变化"),
        QStringLiteral("盈亏成本：股票的综合成本价，既考虑买入，也考虑卖出的变化"),
        QStringLiteral("保 本 价：盈亏成本+估算的卖出费用（佣金+印花税）"),
        QStringLiteral("累计盈亏：一般为股票最新价-累计成本*股票余额"),
        QStringLiteral("成本及盈亏数据，仅供参考，请以实际成交或者总资产排名为准。盈亏数据不影响用户成绩")};
}

TFormFieldExplan* TFormFieldExplan::ShowAt(const QPoint& pointer, QWidget* parent)
{
    auto* popup = new TFormFieldExplan(parent);
    // With the pointer at x 900 the left edge is 900 - 5 - 538 = 357.
    QPoint topLeft(pointer.x() - 5 - popup->width(), pointer.y());
    // screenAt gives null for a point on no screen; the primary screen then sets the limit, and
    // with no screen at all the position stays as computed.
    if (const QScreen* screen = QGuiApplication::screenAt(pointer) ? QGuiApplication::screenAt(pointer)
                                                                   : QGuiApplication::primaryScreen()) {
        // QRect::bottom is one less than the true edge: a screen at 0 with a height of 1080 gives
        // 1079. For a pointer at y 900, 900 + 300 exceeds 1080, so the top moves up to 780.
        const int screenBottom = screen->geometry().bottom() + 1;
        if (topLeft.y() + popup->height() > screenBottom)
            topLeft.setY(screenBottom - popup->height());
    }
    popup->move(topLeft);
    popup->show();
    return popup;
}

void TFormFieldExplan::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace morlix
