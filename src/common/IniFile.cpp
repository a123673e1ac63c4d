/*
 * Holds an INI file as a list of raw GBK lines without their line breaks and parses a line again
 * whenever a lookup passes over it, so edits have no index to keep in step. fromBytes splits the
 * bytes and notes the byte-order mark and line ending, which toBytes puts back. Reads go through
 * findSection, then findKey, and convert the value last; writes change m_lines in memory. Nothing
 * reaches the disk until a save method runs, and these share saveWith, which replaces the file
 * through a QSaveFile.
 */
#include "common/IniFile.h"

#include "common/GbkCodec.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <charconv>
#include <cstdint>

namespace morlix {

namespace {

enum class LineKind { Other, Comment, Section, Key };

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    QByteArray name;  // section name or key
    QByteArray value; // value of a key line
};

// Classifies a line by its first byte after trimming, then by its first "=". A ";" counts only at
// the front, so "a=1;b" is a key with the value "1;b".
ParsedLine parseLine(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    if (text.front() == ';') {
        return {LineKind::Comment, {}, {}};
    }
    if (text.front() == '[') {
        const qsizetype close = text.indexOf(']');
        // A header without "]" still counts: "[net" names the section "net".
        const QByteArray name = close < 0 ? text.mid(1) : text.mid(1, close - 1);
        return {LineKind::Section, name.trimmed(), {}};
    }
    // The first "=" splits, so "a=b=c" has the value "b=c". GBK trail bytes start at 0x40, above
    // "=" (0x3D), so the split can't fall inside a double-byte character.
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) {
        return {};
    }
    return {LineKind::Key, text.left(eq).trimmed(), text.mid(eq + 1).trimmed()};
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII letters compare without case; a GBK lead byte and the byte after it compare exactly, so
// that a trail byte that happens to be a letter does not make two characters equal.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size()) {
        return false;
    }
    // True while the byte at hand is the second of a double-byte character. For example 0x81 0x41
    // and 0x81 0x61 differ here, although 0x41 and 0x61 are "A" and "a".
    bool trail = false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (trail || x >= 0x81) {
            if (x != y) {
                return false;
            }
            trail = !trail && x >= 0x81 && x <= 0xFE;
            continue;
        }
        if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

QByteArray oneLine(QByteArray text)
{
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    return text;
}

// from_chars must consume the text up to its end, so "12a" and an empty text give nullopt, as does
// a decimal beyond the range of int such as 2147483648.
std::optional<int> parseInteger(const QByteArray& text)
{
    const char* first = text.constData();
    const char* last = first + text.size();
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // Hexadecimal keeps its 32 bits, so 0xFFFFFFFF reads as -1.
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(first + 2, last, value, 16);
        if (error != std::errc() || end != last) {
            return std::nullopt;
        }
        return static_cast<int>(value);
    }
    // from_chars takes a minus sign but no plus, so the plus is skipped by hand; without the check
    // after it, "+-5" would read as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

const QByteArray kBom("\xEF\xBB\xBF");

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

Result<IniFile> IniFile::load(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        return IniFile(path);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return Result<IniFile>::failure(QStringLiteral("读取文件 %1 失败：%2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so only the error state tells a partly read
    // file from a whole one. Without this check, a later save could replace the file with a
    // truncated copy.
    if (file.error() != QFileDevice::NoError) {
        return Result<IniFile>::failure(QStringLiteral("读取文件 %1 失败：%2").arg(path, file.errorString()));
    }
    IniFile ini = fromBytes(bytes, path);
    ini.m_existed = true;
    return ini;
}

IniFile IniFile::fromBytes(const QByteArray& bytes, QString path)
{
    IniFile ini(std::move(path));
    QByteArrayView text(bytes);
    // The mark comes off first, or a header on the first line would not start with "[" and its
    // section would be missed.
    if (text.startsWith(kBom)) {
        ini.m_bom = true;
        text = text.sliced(kBom.size());
    }
    // One CRLF is enough to make it the ending of the whole file on save; a text without line
    // breaks counts as CRLF too.
    ini.m_crlf = text.contains("\r\n") || !text.contains('\n');
    qsizetype start = 0;
    // A last line without a break is kept, and a final break adds no empty line: "a\nb" and
    // "a\nb\n" both give two lines.
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        QByteArrayView line = text.sliced(start, end - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        ini.m_lines.append(line.toByteArray());
        start = end + 1;
    }
    return ini;
}

const QString& IniFile::path() const
{
    return m_path;
}

bool IniFile::existedOnLoad() const
{
    return m_existed;
}

// The range holds indexes into m_lines, so it is valid only until a line is inserted or removed. A
// header directly followed by another gives an empty range, begin equal to end.
std::optional<IniFile::SectionRange> IniFile::findSection(const QByteArray& name) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const ParsedLine header = parseLine(m_lines[i]);
        if (header.kind != LineKind::Section || !sameName(header.name, name)) {
            continue;
        }
        SectionRange range{i + 1, m_lines.size()};
        for (qsizetype j = i + 1; j < m_lines.size(); ++j) {
            if (parseLine(m_lines[j]).kind == LineKind::Section) {
                range.end = j;
                break;
            }
        }
        return range;
    }
    return std::nullopt;
}

qsizetype IniFile::findKey(const SectionRange& range, const QByteArray& key) const
{
    for (qsizetype i = range.begin; i < range.end; ++i) {
        const ParsedLine line = parseLine(m_lines[i]);
        if (line.kind == LineKind::Key && sameName(line.name, key)) {
            return i;
        }
    }
    return -1;
}

// nullopt means the section or the key is absent; a key with nothing after "=" gives an empty
// array instead, which is how valueExists and the defaults tell the two apart.
std::optional<QByteArray> IniFile::findValue(const QString& section, const QString& key) const
{
    const auto range = findSection(toGbk(section));
    if (!range) {
        return std::nullopt;
    }
    const qsizetype index = findKey(*range, toGbk(key));
    if (index < 0) {
        return std::nullopt;
    }
    return parseLine(m_lines[index]).value;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(toGbk(section)).has_value();
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return findValue(section, key).has_value();
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    const auto range = findSection(toGbk(section));
    if (!range) {
        return result;
    }
    for (qsizetype i = range->begin; i < range->end; ++i) {
        const ParsedLine line = parseLine(m_lines[i]);
        if (line.kind == LineKind::Key) {
            result.append(fromGbk(line.name));
        }
    }
    return result;
}

QStringList IniFile::sectionValues(const QString& section) const
{
    QStringList result;
    const auto range = findSection(toGbk(section));
    if (!range) {
        return result;
    }
    for (qsizetype i = range->begin; i < range->end; ++i) {
        const ParsedLine line = parseLine(m_lines[i]);
        if (line.kind == LineKind::Key) {
            result.append(fromGbk(line.name + '=' + line.value));
        }
    }
    return result;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto value = findValue(section, key);
    return value ? fromGbk(*value) : defaultValue;
}

QByteArray IniFile::readBytes(const QString& section, const QString& key,
                              const QByteArray& defaultValue) const
{
    return findValue(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto value = findValue(section, key);
    if (!value) {
        return defaultValue;
    }
    return parseInteger(*value).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    writeBytes(section, key, toGbk(value));
}

void IniFile::writeBytes(const QString& section, const QString& key, const QByteArray& value)
{
    // Trimmed as parseLine trims what it reads, so that the lookups below find a name written
    // earlier; with blanks left on, a repeated write would add a second entry.
    const QByteArray name = oneLine(toGbk(key)).trimmed();
    const QByteArray line = name + '=' + oneLine(value).trimmed();
    const QByteArray sectionName = oneLine(toGbk(section)).trimmed();
    const auto range = findSection(sectionName);
    if (!range) {
        m_lines.append('[' + sectionName + ']');
        m_lines.append(line);
        return;
    }
    const qsizetype index = findKey(*range, name);
    if (index >= 0) {
        m_lines[index] = line;
        return;
    }
    // With no key in the section, the line goes right under the header. With keys at 1 and 3, a
    // comment at 2 and a blank line at 4, insertAt ends as 4, so the blank line still closes the
    // section.
    qsizetype insertAt = range->begin;
    for (qsizetype i = range->begin; i < range->end; ++i) {
        if (parseLine(m_lines[i]).kind == LineKind::Key) {
            insertAt = i + 1;
        }
    }
    m_lines.insert(insertAt, line);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeBytes(section, key, QByteArray::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeBytes(section, key, value ? QByteArray("1") : QByteArray("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    const auto range = findSection(toGbk(section));
    if (!range) {
        return;
    }
    const qsizetype index = findKey(*range, toGbk(key));
    if (index >= 0) {
        m_lines.removeAt(index);
    }
}

// A break follows the last line too, so a file that ended without one gains it on save.
QByteArray IniFile::toBytes() const
{
    const QByteArray eol = m_crlf ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray bytes;
    if (m_bom) {
        bytes += kBom;
    }
    for (const QByteArray& line : m_lines) {
        bytes += line;
        bytes += eol;
    }
    return bytes;
}

Status IniFile::writeTo(QIODevice& device) const
{
    const QByteArray bytes = toBytes();
    qsizetype done = 0;
    // A device may accept fewer bytes than offered, so the rest is offered again. A result of 0
    // counts as failure, since retrying it could loop forever.
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            return Status::failure(QStringLiteral("写入文件 %1 失败：%2").arg(m_path, device.errorString()));
        }
        done += written;
    }
    return Status::success();
}

Status IniFile::save() const
{
    return saveWith(std::nullopt, false);
}

Status IniFile::save(QFileDevice::Permissions permissionsIfNew) const
{
    return saveWith(permissionsIfNew, false);
}

Status IniFile::saveWithPermissions(QFileDevice::Permissions permissions) const
{
    return saveWith(permissions, true);
}

Status IniFile::saveWith(std::optional<QFileDevice::Permissions> permissions, bool alsoWhenExisting) const
{
    // Has to be decided before commit, after which the file exists in any case. Plain save()
    // passes no permissions, which makes this false.
    const bool setPermissions = permissions && (alsoWhenExisting || !QFile::exists(m_path));
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Status::failure(QStringLiteral("写入文件 %1 失败：%2").arg(m_path, file.errorString()));
    }
    // The temporary file gets the permissions before any byte goes in, so a secret is never
    // readable by others, not even for a moment.
    if (setPermissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return Status::failure(QStringLiteral("写入文件 %1 失败：%2").arg(m_path, file.errorString()));
    }
    if (Status written = writeTo(file); !written) {
        file.cancelWriting();
        return written;
    }
    // Written bytes may still sit in a buffer, so a full disk can show up only here; until commit
    // succeeds, the file at m_path is not replaced.
    if (!file.commit()) {
        return Status::failure(QStringLiteral("写入文件 %1 失败：%2").arg(m_path, file.errorString()));
    }
    return Status::success();
}

} // namespace morlix
