#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace morlix {

// The pieces the record replies of the application servers are made of. Texts are GBK bytes: the
// second byte of a GBK character may be "|" (0x7C), so a separator is looked for only where a
// character begins, as a reader of the decoded text would find it.

// Where the first separator of `text` is, -1 without one.
qsizetype indexOfSeparator(QByteArrayView text, char separator);
// The parts of `text` between the separators; as many parts as separators plus one.
QList<QByteArrayView> splitRecordText(QByteArrayView text, char separator);
// `text` without its blanks: no item of these replies holds a blank.
QByteArray withoutBlanks(QByteArrayView text);
// Comma-separated items with the quoting rules of the service's string lists (common/CommaText.h).
QList<QByteArray> readCommaItems(QByteArrayView text);
// Records joined by `separator`. A list without records is one blank: the client takes a bare "0:"
// for a failure, while a blank reads as a list without records.
QByteArray joinRecords(const QList<QByteArray>& records, char separator);

} // namespace morlix
