#pragma once

#include <QString>

namespace morlix {

class UrlOpener;

// True for an absolute http or https address with a host: the only addresses ever handed to the
// browser, whether they come from config.ini, the notice file, the advert list or a news page.
bool isWebAddress(const QString& address);

// `path` (relative, no leading "/") under the site root `root`, which may end with "/" or not; empty
// when the root is empty.
QString joinWebAddress(const QString& root, const QString& path);

// Hands the address to the browser when it is a web address; anything else (file:, javascript:, a
// relative path) is refused with one log line. False when nothing was opened.
bool openWebAddress(UrlOpener& opener, const QString& address);

} // namespace morlix
