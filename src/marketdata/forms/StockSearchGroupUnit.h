#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QString>

namespace morlix {

class TStockSearch;

// Binds a code box to a stock directory and a drop list below it. Typing searches the directory:
// no match takes the typed text as the code, a single match is picked at once, several show the
// list (Up, Down, Enter, Escape and a click work it). Every pick sets Code and Name and emits
// OnSelect. The box, the list and the directory must outlive the group; the list shares the box's
// parent.
class TStockSearchGroup final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TStockSearchGroup)

public:
    static constexpr int listWidth = 130;
    static constexpr int maxListHeight = 150;

    TStockSearchGroup(QLineEdit* Edit, TStockSearch& Directory, QListWidget* ListBox,
                      QObject* parent = nullptr);
    ~TStockSearchGroup() override;

    // The code and the name of the last pick.
    const QString& Code() const { return m_code; }
    const QString& Name() const { return m_name; }
    // The last pick was chosen in the list (a click or Enter), not made by typing alone.
    bool PickedFromList() const { return m_pickedFromList; }

Q_SIGNALS:
    // After every pick; the sender is the code box.
    void OnSelect(QLineEdit* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextChanged(const QString& text);
    void onListClicked();
    void pick(const QByteArray& entry);
    void pickSelected();
    void hideList();
    bool handleKey(int key);

    QPointer<QLineEdit> m_edit;
    TStockSearch& m_directory;
    QPointer<QListWidget> m_list;
    QString m_code;
    QString m_name;
    bool m_pickedFromList = false;
    // A single match of a partial query picked by typing: the query typed, which the box's owner
    // replaces by the code. Keys typed after the code continue that query.
    QString m_typedBeforePick;
};

} // namespace morlix
