#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace morlix::server {

// A record of a CSV file, numbered by the line it begins on (a quoted field may run over lines).
struct CsvRecord
{
    int line = 0;
    QStringList fields;
};

// Why a line cannot be read or used.
struct CsvProblem
{
    int line = 0;
    QString text;
};

struct CsvTable
{
    QList<CsvRecord> records;
    QList<CsvProblem> problems;
};

// Reads RFC 4180 records: fields split by commas, a field in double quotes may hold commas, line ends
// and doubled quotes. Lines end in CRLF, LF or CR; blank lines are no records. A record that breaks the
// rules is a problem of the line it begins on, and reading goes on at the next line; a quote left open
// is a problem too and ends the reading.
[[nodiscard]] CsvTable readCsv(QStringView text);

// The text of a file's bytes: UTF-8 (a byte-order mark is dropped), or GBK when they are not valid
// UTF-8.
[[nodiscard]] QString decodeUtf8OrGbk(const QByteArray& bytes);

} // namespace morlix::server
