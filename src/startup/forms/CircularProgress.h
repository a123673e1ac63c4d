#pragma once

#include <QTimer>
#include <QWidget>

namespace morlix {

// A small spinning ring that says "working"; it turns only while it is shown and enabled.
class CircularProgress final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CircularProgress)

public:
    explicit CircularProgress(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateTimer();

    QTimer m_timer;
    int m_angle = 0;
};

} // namespace morlix
