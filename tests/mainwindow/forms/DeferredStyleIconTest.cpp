#include "mainwindow/forms/DeferredStyleIcon.h"

#include <QImage>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace morlix {
namespace {

// The deferred icon draws exactly what the style's own icon draws, at the ribbon's size and others,
// in every mode, and outlives the widget whose style it was made for.
TEST(DeferredStyleIcon, DrawsTheStylesIcon)
{
    auto owner = std::make_unique<QWidget>();
    const QStyle::StandardPixmap kinds[] = {QStyle::SP_ArrowUp, QStyle::SP_DialogCancelButton,
                                            QStyle::SP_FileDialogInfoView};
    for (const QStyle::StandardPixmap kind : kinds) {
        const QIcon expected = owner->style()->standardIcon(kind);
        const QIcon deferred = deferredStyleIcon(*owner, kind);
        EXPECT_FALSE(deferred.isNull());
        for (const int size : {16, 32})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                EXPECT_EQ(deferred.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage())
                    << kind << " at " << size;
        EXPECT_EQ(deferred.availableSizes(), expected.availableSizes());
    }
    const QIcon madeLate = deferredStyleIcon(*owner, QStyle::SP_ArrowDown);
    owner.reset();
    EXPECT_FALSE(madeLate.pixmap(32).isNull());
}

// The icon is made once, when it is first drawn: not when it is given to a button or the button is
// measured.
TEST(DeferredStyleIcon, MadeOnceWhenFirstDrawn)
{
    int made = 0;
    QPixmap tile(32, 32);
    tile.fill(Qt::red);
    const QIcon icon = deferredIcon([&made, tile] {
        ++made;
        return QIcon(tile);
    });
    QToolButton button;
    button.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button.setIconSize(QSize(32, 32));
    button.setIcon(icon);
    static_cast<void>(button.sizeHint());
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(icon.pixmap(32).toImage(), tile.toImage());
    static_cast<void>(button.icon().pixmap(32));
    EXPECT_EQ(made, 1);
}

// A ribbon button measures itself the same with the deferred icon as with the style's own.
TEST(DeferredStyleIcon, MeasuresLikeTheStylesIcon)
{
    QWidget owner;
    const auto sizeWith = [](const QIcon& icon) {
        QToolButton button;
        button.setText(QStringLiteral("用户信息"));
        button.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button.setIconSize(QSize(32, 32));
        button.setIcon(icon);
        return button.sizeHint();
    };
    EXPECT_EQ(sizeWith(deferredStyleIcon(owner, QStyle::SP_FileDialogInfoView)),
              sizeWith(owner.style()->standardIcon(QStyle::SP_FileDialogInfoView)));
}

} // namespace
} // namespace morlix
