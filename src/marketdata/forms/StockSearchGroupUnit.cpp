#include "marketdata/forms/StockSearchGroupUnit.h"

#include "common/GbkCodec.h"
#include "marketdata/StockSearchUnit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <utility>

namespace morlix {

namespace {

constexpr int initialListHeight = 10;
constexpr int listPadding = 5;
constexpr qsizetype pickableBytes = 16; // an entry must be longer to name a code and a name
constexpr qsizetype codeBytes = 6;
constexpr qsizetype nameStart = 9;
constexpr qsizetype nameBytes = 8;

} // namespace

TStockSearchGroup::TStockSearchGroup(QLineEdit* Edit, TStockSearch& Directory, QListWidget* ListBox,
                                     QObject* parent)
    : QObject(parent), m_edit(Edit), m_directory(Directory), m_list(ListBox)
{
    connect(m_edit, &QLineEdit::textChanged, this, &TStockSearchGroup::onTextChanged);
    m_edit->installEventFilter(this);
    connect(m_list, &QListWidget::clicked, this, &TStockSearchGroup::onListClicked);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->hide();
    m_list->resize(listWidth, initialListHeight);
}

TStockSearchGroup::~TStockSearchGroup()
{
    if (m_edit) {
        disconnect(m_edit, nullptr, this, nullptr);
        m_edit->removeEventFilter(this);
    }
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
}

void TStockSearchGroup::onTextChanged(const QString& text)
{
    // "PFYH" typed key by key: after "PF" picked 浦发银行 the box shows 600000, and "Y" must go on
    // with "PF" rather than make the code "600000Y".
    const QString typedBeforePick = std::exchange(m_typedBeforePick, QString());
    if (!typedBeforePick.isEmpty() && text.size() > m_code.size() && text.startsWith(m_code) && m_edit) {
        m_edit->setText(typedBeforePick + text.mid(m_code.size()));
        return;
    }
    m_pickedFromList = false;
    m_directory.Search(toGbk(text));
    const QList<QByteArray>& results = m_directory.Results();
    m_list->clear();
    for (const QByteArray& result : results)
        m_list->addItem(fromGbk(result));
    if (results.isEmpty()) {
        hideList();
        m_code = text;
        m_name.clear();
        Q_EMIT OnSelect(m_edit);
    } else if (results.size() == 1) {
        hideList();
        pick(results.front());
        if (!m_code.isEmpty() && text != m_code)
            m_typedBeforePick = text;
        Q_EMIT OnSelect(m_edit);
    } else {
        const int rowHeight = std::max(m_list->sizeHintForRow(0), 1);
        const qsizetype wanted = results.size() * rowHeight + listPadding;
        // Placed now rather than when the group was made: by then no layout had placed the box.
        const QPoint below = m_edit->mapTo(m_list->parentWidget(), QPoint(0, m_edit->height()));
        m_list->setGeometry(below.x(), below.y(), listWidth,
                            static_cast<int>(std::min<qsizetype>(wanted, maxListHeight)));
        m_list->show();
        m_list->raise();
        m_list->setCurrentRow(0);
    }
}

void TStockSearchGroup::onListClicked()
{
    if (m_list->currentRow() < 0)
        return;
    hideList();
    m_pickedFromList = true;
    pickSelected();
    Q_EMIT OnSelect(m_edit);
}

void TStockSearchGroup::pick(const QByteArray& entry)
{
    if (entry.size() > pickableBytes) {
        m_code = fromGbk(entry.first(codeBytes));
        m_name = fromGbk(entry.mid(nameStart, nameBytes));
    } else {
        m_code.clear();
        m_name.clear();
    }
}

void TStockSearchGroup::pickSelected()
{
    const int row = m_list->currentRow();
    const QList<QByteArray>& results = m_directory.Results();
    pick(row >= 0 && row < results.size() ? results[row] : QByteArray());
}

void TStockSearchGroup::hideList()
{
    m_list->hide();
}

bool TStockSearchGroup::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: a code box that is being destroyed still sends events through here, and
    // comparing it with m_edit then reads it as a QLineEdit that it no longer is.
    if (event->type() == QEvent::KeyPress && watched == m_edit && m_list && m_list->isVisible())
        return handleKey(static_cast<QKeyEvent*>(event)->key());
    return QObject::eventFilter(watched, event);
}

bool TStockSearchGroup::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        hideList();
        m_pickedFromList = true;
        pickSelected();
        Q_EMIT OnSelect(m_edit);
        return true;
    case Qt::Key_Escape:
        hideList();
        return true;
    case Qt::Key_Up:
        if (m_list->currentRow() > 0)
            m_list->setCurrentRow(m_list->currentRow() - 1);
        return true;
    case Qt::Key_Down:
        m_list->setCurrentRow(
            m_list->currentRow() < 0 ? 0 : std::min(m_list->currentRow() + 1, m_list->count() - 1));
        return true;
    default:
        return false;
    }
}

} // namespace morlix
