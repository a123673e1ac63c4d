#include "mainwindow/forms/RibbonBar.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace morlix {

namespace {

constexpr int IconSize = 32;

} // namespace

RibbonBar::RibbonBar(QWidget* parent)
    : QWidget(parent), m_tabs(new QTabBar(this)), m_pages(new QStackedWidget(this))
{
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        build(tab);
        m_pages->setCurrentIndex(tab);
    });
}

int RibbonBar::addTab(const QString& title)
{
    auto* page = new QFrame(m_pages);
    page->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    row->addStretch();
    m_rows.append(row);
    m_pending.append(QList<Group>());
    m_pages->addWidget(page);
    return m_tabs->addTab(title);
}

void RibbonBar::addGroup(int tab, const QString& title, const QList<QAction*>& actions)
{
    m_pending[tab].append({title, actions});
}

void RibbonBar::build(int tab)
{
    if (tab < 0 || tab >= m_pending.size())
        return;
    const QList<Group> groups = std::exchange(m_pending[tab], {});
    for (const auto& [title, actions] : groups) {
        QHBoxLayout* row = m_rows.at(tab);
        auto* group = new QWidget(m_pages->widget(tab));
        group->setObjectName(title);
        auto* column = new QVBoxLayout(group);
        column->setContentsMargins(2, 0, 2, 0);
        column->setSpacing(0);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(0);
        for (QAction* action : actions) {
            auto* button = new QToolButton(group);
            button->setDefaultAction(action);
            button->setObjectName(action->objectName());
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(IconSize, IconSize));
            button->setAutoRaise(true);
            button->setMinimumWidth(64);
            buttons->addWidget(button);
        }
        column->addLayout(buttons);
        auto* caption = new QLabel(title, group);
        caption->setAlignment(Qt::AlignCenter);
        caption->setEnabled(false);
        column->addWidget(caption);
        auto* separator = new QFrame(m_pages->widget(tab));
        separator->setFrameShape(QFrame::VLine);
        separator->setFrameShadow(QFrame::Sunken);
        row->insertWidget(row->count() - 1, group);
        row->insertWidget(row->count() - 1, separator);
    }
}

void RibbonBar::setTabVisible(int tab, bool visible)
{
    m_tabs->setTabVisible(tab, visible);
}

bool RibbonBar::isTabVisible(int tab) const
{
    return m_tabs->isTabVisible(tab);
}

void RibbonBar::setCurrentTab(int tab)
{
    build(tab);
    m_tabs->setCurrentIndex(tab);
}

int RibbonBar::currentTab() const
{
    return m_tabs->currentIndex();
}

QString RibbonBar::tabTitle(int tab) const
{
    return m_tabs->tabText(tab);
}

QList<QToolButton*> RibbonBar::buttons(int tab)
{
    build(tab);
    return m_pages->widget(tab)->findChildren<QToolButton*>();
}

QStringList RibbonBar::groupTitles(int tab)
{
    build(tab);
    QStringList titles;
    const QHBoxLayout* row = m_rows.at(tab);
    for (int i = 0; i < row->count(); ++i) {
        const QWidget* widget = row->itemAt(i)->widget();
        if (widget != nullptr && !widget->objectName().isEmpty())
            titles.append(widget->objectName());
    }
    return titles;
}

} // namespace morlix
