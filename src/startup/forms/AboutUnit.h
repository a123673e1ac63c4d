#pragma once

#include <QDialog>

class QLabel;

namespace morlix {

// The about box: the login picture with the product title and the version. Esc or a click on the
// picture closes it.
class TFormAbout final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormAbout)

public:
    TFormAbout(const QString& programFolder, const QString& appTitle, QWidget* parent = nullptr);

    QLabel* ImageBackGround;
    QLabel* lbAppName;
    QLabel* lbVersion;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace morlix
