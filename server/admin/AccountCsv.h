#pragma once

#include "admin/CsvReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace morlix::server {

// One contestant of an import file.
struct AccountLine
{
    int line = 0;
    QString name;
    QByteArray password; // GBK, as the client sends it
    QString nickName;
    bool vip = false; // contest "prize"
};

struct AccountCsv
{
    QList<AccountLine> accounts;
    QList<CsvProblem> problems; // by line, in order
};

// The contestants of an import file (see readCsv and decodeUtf8OrGbk): four fields a line, name,
// password, nickname and contest ("free" or "prize"); a first line "name,password,nickname,contest"
// is a header. Every line is checked by the rules of an account, a name repeated in the file
// included; whether a name is taken in the store is for the caller to check.
[[nodiscard]] AccountCsv readAccountCsv(const QByteArray& bytes);

} // namespace morlix::server
