#pragma once

#include <QWidget>

class QAction;
class QHBoxLayout;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace morlix {

// A ribbon made of plain widgets: a tab bar over one page per tab, each page a row of titled groups
// of large buttons (icon above caption). A button shows its action: caption, hint and icon. A page's
// buttons are made when its tab is first shown, so that start-up pays for the visible tab only.
class RibbonBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RibbonBar)

public:
    explicit RibbonBar(QWidget* parent = nullptr);

    int addTab(const QString& title);
    // A group at the end of the tab's page; each button is named after its action.
    void addGroup(int tab, const QString& title, const QList<QAction*>& actions);
    void setTabVisible(int tab, bool visible);
    bool isTabVisible(int tab) const;
    void setCurrentTab(int tab);
    int currentTab() const;
    QString tabTitle(int tab) const;
    // The buttons of one tab in ribbon order (made now when they were not yet).
    QList<QToolButton*> buttons(int tab);
    // The groups' titles of one tab in ribbon order.
    QStringList groupTitles(int tab);

    QTabBar* tabs() const { return m_tabs; }

private:
    struct Group
    {
        QString title;
        QList<QAction*> actions;
    };
    void build(int tab);

    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QList<QHBoxLayout*> m_rows;
    // Per tab, the groups not made yet.
    QList<QList<Group>> m_pending;
};

} // namespace morlix
