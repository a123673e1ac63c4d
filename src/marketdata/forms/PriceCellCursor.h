#pragma once

#include <QObject>

#include <functional>

class QTableView;
class QWidget;

namespace morlix {

class StringGridTableModel;

// Shows the hand cursor while the mouse is over a cell that a click takes a price from, and the
// default cursor elsewhere. `isPriceCell` gets the column and the grid row (as the grid counts rows).
class PriceCellCursor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PriceCellCursor)

public:
    // The view and the model must outlive this object, which the view owns.
    PriceCellCursor(QTableView& view, const StringGridTableModel& model,
                    std::function<bool(int, int)> isPriceCell);
    ~PriceCellCursor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView& m_view;
    QWidget* const m_viewport;
    const StringGridTableModel& m_model;
    std::function<bool(int, int)> m_isPriceCell;
};

} // namespace morlix
