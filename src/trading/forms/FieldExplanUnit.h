#pragma once

#include <QWidget>

namespace morlix {

// The pop-up that explains the funds and holdings figures: borderless, 538 × 300, on the tooltip
// colour. It closes, and deletes itself, when it loses the focus, on a click outside it or on
// Escape.
class TFormFieldExplan final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormFieldExplan)

public:
    explicit TFormFieldExplan(QWidget* parent = nullptr);
    ~TFormFieldExplan() override;

    // The texts, top to bottom; the first is the bold title.
    static QStringList Lines();

    // Shows a new pop-up with its right edge 5 pixels left of `pointer` and its top at it, moved up
    // to stay on the screen.
    static TFormFieldExplan* ShowAt(const QPoint& pointer, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace morlix
