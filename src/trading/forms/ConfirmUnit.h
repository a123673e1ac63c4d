#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace morlix {

// The order confirmation: the order line, the price line and "确定吗？", with the box that switches
// confirmation off. OK accepts; Cancel, Escape and the close box reject.
class TFormConfirm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormConfirm)

public:
    TFormConfirm(const QString& stockLine, const QString& priceLine, QWidget* parent = nullptr);
    ~TFormConfirm() override;

    QLabel* lbStock = nullptr;
    QLabel* lbPrice = nullptr;
    QCheckBox* cbDontConfirm = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace morlix
