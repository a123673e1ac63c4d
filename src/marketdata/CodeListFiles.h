#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>

namespace morlix {

class TStockSearch;

// The first line a downloaded config.ini must have, exactly, to replace the program's own.
inline constexpr QByteArrayView configMarkerLine = ";Morlix client config";

// The text's lines, each ended by CR LF. Lines end at CR LF, LF or CR; a final line end adds no
// empty line, and an empty text has no lines.
QByteArray withCrLfLines(QByteArrayView text);

// The config.ini to write for a downloaded text: its lines with CR LF ends, or a failure when its
// first line is not exactly the marker line.
Result<QByteArray> refreshedConfigText(QByteArrayView downloaded);

// Writes the file under a temporary name and renames it over the old one, so a crash leaves
// either the old file or the new one.
Status saveFileAtomically(const QString& path, QByteArrayView bytes);

// A downloaded config.ini replaces the program's own when it carries the marker line. The contest's
// authorities file ([App] CaFile) is the user's choice, never the server's: the program's own
// setting is kept and one in the downloaded file is dropped.
Status installConfig(QByteArrayView downloaded, const QString& configPath);

// A downloaded code list replaces the cache file (as CR LF lines) and the directory's entries, both
// only when it holds entries; otherwise both stay as they were and the failure says why.
Status installCodeList(QByteArrayView downloaded, const QString& cachePath, TStockSearch& directory);

// Fills the directory from the cache file of an earlier run. A missing, unreadable or empty file
// leaves the directory as it is.
Status loadCodeListCache(const QString& cachePath, TStockSearch& directory);

} // namespace morlix
