#pragma once

#include <QObject>

class QPushButton;
class QTableView;

namespace morlix {

class StringGrid;
class StringGridTableModel;

// The "撤单" buttons of an order grid: one, 56 × 20 and centred, in the 操作 column of every order
// that can still be cancelled.
class OrderCancelButtons final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderCancelButtons)

public:
    // The grid, its model and the view must outlive the buttons.
    OrderCancelButtons(QTableView& view, const StringGrid& grid, const StringGridTableModel& model);
    ~OrderCancelButtons() override;

    // Places the buttons for the grid's rows as they are now.
    void Refresh();
    void Remove(int gridRow);
    // Null when the row has no button.
    QPushButton* Button(int gridRow) const;

Q_SIGNALS:
    void cancelPressed(int gridRow);

private:
    QTableView& m_view;
    const StringGrid& m_grid;
    const StringGridTableModel& m_model;
};

} // namespace morlix
