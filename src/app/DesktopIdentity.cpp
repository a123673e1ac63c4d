#include "app/DesktopIdentity.h"

#include <QGuiApplication>
#include <QIcon>

namespace morlix {

void useDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("org.morlix.Client"));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("morlix-client"));
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}

} // namespace morlix
