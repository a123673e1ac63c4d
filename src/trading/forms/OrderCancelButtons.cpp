/*
 * Keeps cancel buttons in step with an order grid by embedding widgets in the table view's action
 * cells. Refresh replaces them row by row, Remove clears one, and a click becomes cancelPressed
 * with the grid row the button occupies at that moment. Buttons do not follow changes in the grid
 * by themselves, so Refresh has to run after the list changes.
 */
#include "trading/forms/OrderCancelButtons.h"

#include "common/StringGrid.h"
#include "common/forms/StringGridTableModel.h"
#include "trading/OrderLists.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace morlix {

// The view is also the QObject parent, so it deletes this object along with itself.
OrderCancelButtons::OrderCancelButtons(QTableView& view, const StringGrid& grid,
                                       const StringGridTableModel& model)
    : QObject(&view), m_view(view), m_grid(grid), m_model(model)
{
}

OrderCancelButtons::~OrderCancelButtons() = default;

void OrderCancelButtons::Refresh()
{
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        // Removal comes before the check, so a row whose order can no longer be cancelled loses
        // its old button too.
        Remove(row);
        if (!IsCancellable(m_grid, row))
            continue;
        // Created without a parent because setIndexWidget hands ownership to the view.
        auto* cell = new QWidget;
        auto* button = new QPushButton(QStringLiteral("撤单"), cell);
        button->setFixedSize(56, 20);
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button, 0, Qt::AlignCenter);
        // The row is looked up when pressed: rows may move when the list is fetched again.
        connect(button, &QPushButton::clicked, this, [this, cell] {
            for (int r = 1; r < m_grid.rowCount(); ++r) {
                if (m_view.indexWidget(m_model.index(m_model.modelRow(r), col(OrderColumn::Action))) ==
                    cell) {
                    Q_EMIT cancelPressed(r);
                    return;
                }
            }
        });
        m_view.setIndexWidget(m_model.index(m_model.modelRow(row), col(OrderColumn::Action)), cell);
    }
}

void OrderCancelButtons::Remove(int gridRow)
{
    const QModelIndex index = m_model.index(m_model.modelRow(gridRow), col(OrderColumn::Action));
    if (m_view.indexWidget(index))
        m_view.setIndexWidget(index, nullptr);
}

QPushButton* OrderCancelButtons::Button(int gridRow) const
{
    const QWidget* cell =
        m_view.indexWidget(m_model.index(m_model.modelRow(gridRow), col(OrderColumn::Action)));
    return cell ? cell->findChild<QPushButton*>() : nullptr;
}

} // namespace morlix
