#pragma once

#include "common/MessageBoxes.h"

#include <QList>
#include <QQueue>

#include <functional>

namespace morlix::test {

// Records every message that would have been shown and answers from a queue the test fills. With
// the queue empty it answers as a user pressing Enter would: Ok, or Yes for a question.
class FakeMessageBoxes final : public MessageBoxes
{
public:
    struct Shown
    {
        QString text;
        QString caption;
        MessageIcon icon;
        MessageButtons buttons;
    };

    MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                       MessageButtons buttons = MessageButtons::Ok) override
    {
        m_shown.append({text, caption, icon, buttons});
        if (m_whileOpen) {
            m_whileOpen();
        }
        if (!m_answers.isEmpty()) {
            return m_answers.dequeue();
        }
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }

    void answerNext(MessageAnswer answer) { m_answers.enqueue(answer); }
    // Runs `act` while each later box is open, as the events a modal box lets through would.
    void whileOpen(std::function<void()> act) { m_whileOpen = std::move(act); }
    const QList<Shown>& shown() const { return m_shown; }
    // The text of the last message, empty when none was shown.
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QQueue<MessageAnswer> m_answers;
    std::function<void()> m_whileOpen;
};

} // namespace morlix::test
