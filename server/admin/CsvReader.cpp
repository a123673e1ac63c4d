/*
 * Splits CSV text into records in one forward pass, and turns a file's bytes into such text.
 * readCsv moves a single cursor along and has readQuoted or readPlain take each field; the
 * FieldEnd they return decides whether another field follows, the record is finished, or it
 * becomes a problem. The cursor counts lines as it consumes characters, which is how records and
 * problems get the line they begin on.
 */
#include "admin/CsvReader.h"

#include "common/GbkCodec.h"

#include <QStringDecoder>

namespace morlix::server {

namespace {

class CsvCursor
{
public:
    explicit CsvCursor(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    // Needs a character at the cursor, so callers check atEnd() first.
    QChar peek() const { return m_text[m_at]; }
    bool atLineEnd() const { return !atEnd() && (peek() == u'\n' || peek() == u'\r'); }
    int line() const { return m_line; }

    QChar take()
    {
        const QChar c = m_text[m_at++];
        // A CRLF counts once, at its LF; a CR counts only when no LF follows it.
        if (c == u'\n' || (c == u'\r' && (atEnd() || peek() != u'\n')))
            ++m_line;
        return c;
    }
    // Past the line end at the cursor (CRLF, LF or CR).
    void takeLineEnd()
    {
        if (!atEnd() && peek() == u'\r')
            take();
        if (!atEnd() && peek() == u'\n')
            take();
    }
    // Past the rest of the line and its end, quotes or not.
    void skipLine()
    {
        while (!atEnd() && !atLineEnd())
            take();
        takeLineEnd();
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
    int m_line = 1;
};

// What stopped a field: a comma, the record's end, a misplaced quote, or the text's end inside
// quotes.
enum class FieldEnd { Comma, Record, Problem, OpenQuote };

FieldEnd readQuoted(CsvCursor& cursor, QString& field)
{
    cursor.take(); // the opening quote
    for (;;) {
        if (cursor.atEnd())
            return FieldEnd::OpenQuote;
        const QChar c = cursor.take();
        if (c != u'"') {
            field += c;
            continue;
        }
        // A doubled quote stands for one: "a""b" gives a"b.
        if (!cursor.atEnd() && cursor.peek() == u'"') {
            cursor.take();
            field += u'"';
            continue;
        }
        break;
    }
    if (cursor.atEnd() || cursor.atLineEnd())
        return FieldEnd::Record;
    if (cursor.peek() == u',') {
        cursor.take();
        return FieldEnd::Comma;
    }
    return FieldEnd::Problem;
}

FieldEnd readPlain(CsvCursor& cursor, QString& field)
{
    while (!cursor.atEnd() && !cursor.atLineEnd()) {
        const QChar c = cursor.take();
        if (c == u',')
            return FieldEnd::Comma;
        if (c == u'"')
            return FieldEnd::Problem;
        field += c;
    }
    return FieldEnd::Record;
}

} // namespace

CsvTable readCsv(QStringView text)
{
    CsvTable table;
    CsvCursor cursor(text);
    while (!cursor.atEnd()) {
        CsvRecord record;
        record.line = cursor.line();
        FieldEnd end = FieldEnd::Comma;
        while (end == FieldEnd::Comma) {
            QString field;
            // After a trailing comma the text may be at its end, where peek() must not be called;
            // "a," gives two fields, the second empty.
            end = !cursor.atEnd() && cursor.peek() == u'"' ? readQuoted(cursor, field)
                                                           : readPlain(cursor, field);
            record.fields.append(field);
        }
        if (end == FieldEnd::OpenQuote) {
            table.problems.append({record.line, QStringLiteral("a quoted field is not closed")});
            break;
        }
        if (end == FieldEnd::Problem) {
            table.problems.append(
                {record.line, QStringLiteral("a quote inside a field: a field with quotes "
                                             "must be quoted as a whole, its quotes doubled")});
            cursor.skipLine();
            continue;
        }
        cursor.takeLineEnd();
        // A line of just "" also gives one empty field and is dropped; a lone comma gives two and
        // is kept.
        const bool blank = record.fields.size() == 1 && record.fields.first().isEmpty();
        if (!blank)
            table.records.append(record);
    }
    return table;
}

QString decodeUtf8OrGbk(const QByteArray& bytes)
{
    // The decoder drops a byte-order mark at the start.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Making the QString is what runs the decoder, so hasError() has to come after it. Stateless
    // makes a sequence cut off at the end an error too.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromGbk(bytes) : text;
}

} // namespace morlix::server
