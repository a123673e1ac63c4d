#pragma once

#include <QString>

namespace morlix::server {

// Why a user (by id) may not write the folder's files: it belongs to another user, and a file the
// command creates (SQLite's write-ahead log) would then belong to the wrong one, root above all, and
// lock the server out. Empty when the user owns the folder.
QString folderOwnerProblem(const QString& folder, uint userId);

} // namespace morlix::server
