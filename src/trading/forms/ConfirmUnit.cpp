/*
 * Lays out a fixed-size question dialog in code: a question icon beside three red lines and a
 * check box, with the two buttons below. The constructor does all the work; the buttons end the
 * dialog through QDialog's accept and reject, and the check box is a public member, so its state
 * can be read afterwards.
 */
#include "trading/forms/ConfirmUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace morlix {

namespace {

constexpr int dialogWidth = 398;
constexpr int dialogHeight = 172;
constexpr int pictureSize = 48;

QLabel* redLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel's default guesses the format; plain text keeps a line that contains "<" from being
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    return label;
}

} // namespace

TFormConfirm::TFormConfirm(const QString& stockLine, const QString& priceLine, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("委托确认"));
    setFixedSize(dialogWidth, dialogHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(pictureSize, pictureSize));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lbStock = redLabel(stockLine, this);
    lbPrice = redLabel(priceLine, this);
    auto* question = redLabel(QStringLiteral("确定吗？"), this);
    cbDontConfirm = new QCheckBox(QStringLiteral("不用再确认了，直接提交委托"), this);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    // Enter confirms the order unless the Cancel button has the focus.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lbStock);
    texts->addWidget(lbPrice);
    texts->addWidget(question);
    // The stretch takes the spare height, keeping the lines at the top and the check box at the
    // bottom.
    texts->addStretch(1);
    texts->addWidget(cbDontConfirm);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

TFormConfirm::~TFormConfirm() = default;

} // namespace morlix
