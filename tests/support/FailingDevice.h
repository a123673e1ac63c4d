#pragma once

#include <QByteArray>
#include <QIODevice>

namespace morlix::test {

// A write-only device that takes `capacity` bytes and then fails every further write, as a full
// disk or a pulled medium would.
class FailingDevice final : public QIODevice
{
public:
    explicit FailingDevice(qint64 capacity) : m_capacity(capacity) { open(QIODevice::WriteOnly); }
    Q_DISABLE_COPY_MOVE(FailingDevice)

    const QByteArray& written() const { return m_written; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 room = m_capacity - m_written.size();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 taken = qMin(room, size);
        m_written.append(data, taken);
        return taken;
    }

private:
    qint64 m_capacity;
    QByteArray m_written;
};

} // namespace morlix::test
