/*
 * Lays out a frameless box whose picture label covers the whole window, with the title and version
 * labels created later and so stacked above it. The picture takes the mouse presses, so the dialog
 * watches it through an event filter to close on a click.
 */
#include "startup/forms/AboutUnit.h"

#include "startup/StartupSequence.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace morlix {

namespace {
constexpr int ClientWidth = 575;
constexpr int ClientHeight = 403;
constexpr int AppNameRightMargin = 30;
} // namespace

TFormAbout::TFormAbout(const QString& programFolder, const QString& appTitle, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setFixedSize(ClientWidth, ClientHeight);
    setStyleSheet(QStringLiteral("TFormAbout { background: white; }"));

    ImageBackGround = new QLabel(this);
    ImageBackGround->setGeometry(0, 0, ClientWidth, ClientHeight);
    ImageBackGround->setScaledContents(true);
    ImageBackGround->setPixmap(QPixmap(QDir(programFolder).filePath(QStringLiteral("login.jpg"))));
    ImageBackGround->installEventFilter(this);

    lbAppName = new QLabel(this);
    // The title comes from outside this class; as plain text, markup characters in it are shown as
    // they are.
    lbAppName->setTextFormat(Qt::PlainText);
    QFont nameFont = lbAppName->font();
    nameFont.setPointSize(16);
    nameFont.setBold(true);
    lbAppName->setFont(nameFont);
    lbAppName->setText(appTitle);
    // The width must be final before the label is placed by its right edge: a 200 pixel title
    // starts at 575 - 30 - 200 = 345.
    lbAppName->adjustSize();
    lbAppName->move(ClientWidth - AppNameRightMargin - lbAppName->width(), 300);

    lbVersion = new QLabel(versionText(), this);
    lbVersion->adjustSize();
    lbVersion->move(402, 379);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImageBackGround && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Returning true ends the handling of the press, as the dialog is already closing.
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace morlix
