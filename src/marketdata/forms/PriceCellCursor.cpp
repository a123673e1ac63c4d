#include "marketdata/forms/PriceCellCursor.h"

#include "common/forms/StringGridTableModel.h"

#include <QMouseEvent>
#include <QTableView>

namespace morlix {

PriceCellCursor::PriceCellCursor(QTableView& view, const StringGridTableModel& model,
                                 std::function<bool(int, int)> isPriceCell)
    : QObject(&view), m_view(view), m_model(model), m_isPriceCell(std::move(isPriceCell))
{
    m_view.setMouseTracking(true);
    m_view.viewport()->installEventFilter(this);
}

PriceCellCursor::~PriceCellCursor() = default;

bool PriceCellCursor::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: the viewport also sees events while the view is being destroyed, when the
    // view can no longer be asked for it.
    if (event->type() == QEvent::MouseMove && watched == m_view.viewport()) {
        const QModelIndex index = m_view.indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const bool price = index.isValid() && m_isPriceCell(index.column(), m_model.gridRow(index.row()));
        if (price)
            m_view.viewport()->setCursor(Qt::PointingHandCursor);
        else
            m_view.viewport()->unsetCursor();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morlix
