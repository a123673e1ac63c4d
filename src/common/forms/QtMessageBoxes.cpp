/*
 * Turns a message request into a QMessageBox, runs it modally and translates the role of the
 * clicked button back into an answer. The button set drives two switches, one that adds the
 * buttons and one that reads the role, so a new set needs a case in both.
 */
#include "common/forms/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace morlix {

namespace {

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageAnswer QtMessageBoxes::show(const QString& text, const QString& caption, MessageIcon icon,
                                   MessageButtons buttons)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(toQt(icon), caption, shown, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    switch (buttons) {
    // A lone button is the escape button by Qt's own rule, so none is named here.
    case MessageButtons::Ok:
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
    case MessageButtons::OkCancel: {
        box.setDefaultButton(box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole));
        box.setEscapeButton(box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole));
        break;
    }
    case MessageButtons::YesNo: {
        box.setDefaultButton(box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole));
        box.setEscapeButton(box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole));
        break;
    }
    }
    box.exec();
    // No clicked button counts as a refusal: RejectRole equals neither AcceptRole nor YesRole, so
    // the answer becomes Cancel or No, while a box with only OK answers Ok whatever the role.
    const QMessageBox::ButtonRole role =
        box.clickedButton() ? box.buttonRole(box.clickedButton()) : QMessageBox::RejectRole;
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
        return role == QMessageBox::AcceptRole ? MessageAnswer::Ok : MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return role == QMessageBox::YesRole ? MessageAnswer::Yes : MessageAnswer::No;
    }
    return MessageAnswer::Cancel;
}

} // namespace morlix
