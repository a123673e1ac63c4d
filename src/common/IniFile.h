#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace morlix {

// An INI file with the semantics of the Windows private-profile functions:
// - GBK bytes; sections and keys are matched without regard to ASCII case (the bytes of a GBK
//   double-byte character are compared as they are);
// - only the first section of a name is used, and in it the first of two equal keys wins;
// - values are trimmed of blanks; a key present with an empty value reads as empty;
// - integers are decimal (or 0x hexadecimal); anything else reads as the default;
// - booleans are written "1"/"0" and read as integers, any non-zero integer being true;
// - lines before the first section, comments (";") and lines without "=" are ignored for reading
//   and kept as they are on rewrite, in their order.
// Writing an existing key replaces its line in place; a new key goes after the last key line of
// its section; a new section is appended. Line breaks inside written keys and values become blanks,
// so a value can never add lines. The file keeps its line ending (CRLF for a new file) and a
// leading UTF-8 byte-order mark.
class IniFile
{
public:
    // An empty file that saves to `path`.
    explicit IniFile(QString path = {});

    // Reads the file at `path`. A missing file gives an empty IniFile (existedOnLoad() false) and no
    // error; an unreadable one gives the error.
    static Result<IniFile> load(const QString& path);
    // Parses bytes already read; never fails.
    static IniFile fromBytes(const QByteArray& bytes, QString path = {});

    const QString& path() const;
    bool existedOnLoad() const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // Names of the keys of a section, in file order (a repeated key appears each time).
    QStringList keys(const QString& section) const;
    // Every "name=value" line of a section in file order, name and value each trimmed; comments
    // and lines without "=" are left out.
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
    // Writes the whole file at path() atomically (temporary file, flush to disk, rename): on any
    // failure the old content stays whole. An existing file keeps its permissions; a new one gets
    // the usual permissions under the process umask.
    [[nodiscard]] Status save() const;
    // As save(), but a file that does not exist yet is created with exactly `permissionsIfNew`
    // (for example ReadOwner | WriteOwner for a file that holds a secret).
    [[nodiscard]] Status save(QFileDevice::Permissions permissionsIfNew) const;
    // As save(), but the file ends with exactly `permissions` whether it existed or not, so a file
    // that holds a secret and was left readable by others is tightened when it is written.
    [[nodiscard]] Status saveWithPermissions(QFileDevice::Permissions permissions) const;
    // Writes to an open device; used by save() and by tests that stage failing devices.
    [[nodiscard]] Status writeTo(QIODevice& device) const;

private:
    struct SectionRange
    {
        qsizetype begin = 0; // first line after the header
        qsizetype end = 0;   // the next header, or the number of lines
    };
    std::optional<SectionRange> findSection(const QByteArray& name) const;
    qsizetype findKey(const SectionRange& range, const QByteArray& key) const;
    std::optional<QByteArray> findValue(const QString& section, const QString& key) const;
    [[nodiscard]] Status saveWith(std::optional<QFileDevice::Permissions> permissions,
                                  bool alsoWhenExisting) const;

    QString m_path;
    bool m_existed = false;
    bool m_crlf = true;
    bool m_bom = false;
    QList<QByteArray> m_lines;
};

} // namespace morlix
