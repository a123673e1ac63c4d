#pragma once

#include "common/FileDialogs.h"

#include <QList>
#include <QQueue>

namespace morlix::test {

// Records every file dialog and answers with the paths the test queued; an empty queue cancels.
class FakeFileDialogs final : public FileDialogs
{
public:
    struct Asked
    {
        QString caption;
        QString startPath;
        QString filter;
    };

    QString chooseFileToOpen(const QString& caption, const QString& startPath, const QString& filter) override
    {
        m_asked.append({caption, startPath, filter});
        return m_answers.isEmpty() ? QString() : m_answers.dequeue();
    }

    void chooseNext(const QString& path) { m_answers.enqueue(path); }
    const QList<Asked>& asked() const { return m_asked; }

private:
    QList<Asked> m_asked;
    QQueue<QString> m_answers;
};

} // namespace morlix::test
