#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace morlix {

// An INI file with the semantics of the Windows private-profile functions: GBK bytes, sections and
// keys matched without regard to case, the first of two equal keys wins, values trimmed, booleans
// written "1"/"0" and any non-zero integer read as true. Rewrites keep every other line and comment.
class IniFile
{
public:
    // An empty file that saves to `path`.
    explicit IniFile(QString path = {});

    // Reads the file at `path`. A missing file gives an empty IniFile (exists() false) and no error;
    // an unreadable one gives the error.
    static Result<IniFile> load(const QString& path);
    // Parses bytes already read; never fails.
    static IniFile fromBytes(const QByteArray& bytes, QString path = {});

    const QString& path() const;
    bool existedOnLoad() const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // Names of the keys of a section, in file order.
    QStringList keys(const QString& section) const;
    // Every "name=value" line of a section, as text, in file order.
    QStringList sectionValues(const QString& section) const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // The raw bytes of a value (trimmed), or defaultValue when the key is absent.
    QByteArray readBytes(const QString& section, const QString& key, const QByteArray& defaultValue) const;
    // A value that is not a decimal (or 0x hexadecimal) integer reads as the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeBytes(const QString& section, const QString& key, const QByteArray& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);

    QByteArray toBytes() const;
    // Writes the whole file at path() atomically: on any failure the old content stays whole.
    [[nodiscard]] Status save() const;
    // Writes to an open device; used by save() and by tests that stage failing devices.
    [[nodiscard]] Status writeTo(QIODevice& device) const;

private:
    struct Line;
    QString m_path;
    bool m_existed = false;
    QList<QByteArray> m_lines;
};

} // namespace morlix
