#pragma once

#include <QStyledItemDelegate>

namespace morlix {

class StringGrid;
class StringGridTableModel;

// Paints the cells of a quote grid or a book grid by their drawing rules (marketdata/QuoteGridDrawing).
class QuoteGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuoteGridDelegate)

public:
    enum class Kind { Quotes, Book };

    // The grid and its model must outlive the delegate.
    QuoteGridDelegate(Kind kind, const StringGrid& grid, const StringGridTableModel& model,
                      QObject* parent = nullptr);
    ~QuoteGridDelegate() override;

    // Stale rows (every row below the header) are drawn in grey, whatever their colours would be.
    void setStale(bool stale) { m_stale = stale; }
    bool stale() const { return m_stale; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    Kind m_kind;
    const StringGrid& m_grid;
    const StringGridTableModel& m_model;
    bool m_stale = false;
};

} // namespace morlix
