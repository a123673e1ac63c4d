/*
 * Finds the end of an HTTP head in a growing buffer and turns a complete head into a request, or
 * into a refusal carrying the status to answer with. findHeadEnd comes first, since
 * parseRequestHead refuses a head that lacks its closing blank line. The parser cuts the head into
 * lines as views, splits the request line, then walks the headers once, checking each before
 * storing it. Rules that need the whole set, such as a repeated length or a missing Host, are
 * judged after that walk.
 */
#include "http/HttpRequest.h"

#include <algorithm>

namespace morlix::server {

namespace {

bool isTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    // all_of is true for an empty range, so emptiness is tested apart; otherwise a header line
    // such as ": x" would pass with an empty name.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

bool isTargetChar(char c)
{
    return c > ' ' && c < 0x7f;
}

// Visible characters, blanks and tabs, and bytes above ASCII (legacy texts); no other control bytes.
bool isFieldValue(QByteArrayView value)
{
    return std::all_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= ' ' && byte != 0x7f);
    });
}

QByteArrayView trimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

HttpRefusal badRequest(const char* reason)
{
    return {400, QByteArray(reason)};
}

// The decimal value of a Content-Length, or -1 when it is not digits alone; values past the limit
// read as limit + 1, so that no number overflows.
qint64 lengthValue(QByteArrayView text, qint64 limit)
{
    if (text.isEmpty())
        return -1;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        // Digits past the limit are still checked but no longer added. With a limit of 100,
        // "12345" stops growing at 123 and comes back as 101, while "1234x" still gives -1.
        if (value <= limit)
            value = value * 10 + (c - '0');
    }
    return std::min(value, limit + 1);
}

bool hasConnectionOption(QByteArrayView value, QByteArrayView option)
{
    // Compares whole list items: "Upgrade, Close" has the item " Close", which matches "close"
    // once trimmed, while "closed" does not match.
    for (const QByteArrayView part : QByteArray(value.toByteArray()).split(',')) {
        if (trimBlanks(part).compare(option, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray HttpRequest::value(QByteArrayView name) const
{
    for (const auto& [headerName, headerValue] : headers) {
        if (QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) == 0)
            return headerValue;
    }
    return {};
}

qsizetype findHeadEnd(QByteArrayView buffer, qsizetype from)
{
    // Steps back three bytes so that a blank line split between two reads is still found: if the
    // searched part ended in "\n\r", the "\n" that arrives next completes it.
    for (qsizetype lf = buffer.indexOf('\n', std::max<qsizetype>(0, from - 3)); lf >= 0;
         lf = buffer.indexOf('\n', lf + 1)) {
        if (lf + 1 < buffer.size() && buffer[lf + 1] == '\n')
            return lf + 2;
        if (lf + 2 < buffer.size() && buffer[lf + 1] == '\r' && buffer[lf + 2] == '\n')
            return lf + 3;
    }
    return -1;
}

std::variant<HttpRequest, HttpRefusal> parseRequestHead(QByteArrayView head, const HttpLimits& limits)
{
    if (head.size() > limits.maxHeadBytes)
        return HttpRefusal{431, QByteArrayLiteral("Request header fields too large")};
    QList<QByteArrayView> lines;
    for (qsizetype start = 0; start < head.size();) {
        const qsizetype lf = head.indexOf('\n', start);
        if (lf < 0)
            return badRequest("Incomplete head");
        QByteArrayView line = head.sliced(start, lf - start);
        if (line.endsWith('\r'))
            line.chop(1);
        // One CR before the LF has been taken off, so "\r\r\n" still leaves one here and is
        // refused.
        if (line.contains('\r'))
            return badRequest("Bare carriage return");
        lines.append(line);
        start = lf + 1;
    }
    // Requiring two lines guarantees that lines.front() still has a request line after the blank
    // one is removed.
    if (lines.size() < 2 || !lines.back().isEmpty())
        return badRequest("Incomplete head");
    lines.removeLast();

    HttpRequest request;
    const QByteArrayView requestLine = lines.front();
    const qsizetype firstSpace = requestLine.indexOf(' ');
    const qsizetype secondSpace = firstSpace < 0 ? -1 : requestLine.indexOf(' ', firstSpace + 1);
    // Exactly two spaces are accepted, so a doubled space or a space inside the target is refused
    // here.
    if (secondSpace < 0 || requestLine.indexOf(' ', secondSpace + 1) >= 0)
        return badRequest("Malformed request line");
    const QByteArrayView method = requestLine.first(firstSpace);
    const QByteArrayView target = requestLine.sliced(firstSpace + 1, secondSpace - firstSpace - 1);
    const QByteArrayView version = requestLine.sliced(secondSpace + 1);
    if (!isToken(method))
        return badRequest("Malformed method");
    if (!target.startsWith('/') || !std::all_of(target.begin(), target.end(), isTargetChar))
        return badRequest("Malformed request target");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        // "HTTP/2.0" has the right shape and gets 505; "HTTP/2" is too short and gets 400.
        if (version.startsWith("HTTP/") && version.size() == 8 && version[6] == '.')
            return HttpRefusal{505, QByteArrayLiteral("HTTP version not supported")};
        return badRequest("Malformed HTTP version");
    }
    const bool http11 = version == "HTTP/1.1";
    request.method = method.toByteArray();
    request.target = RequestTarget(target.toByteArray());
    if (!request.target.isValid())
        return badRequest("Malformed request target");

    int lengthHeaders = 0;
    int hostHeaders = 0;
    bool chunked = false;
    QByteArrayView connection;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            return badRequest("Malformed header line");
        const QByteArrayView name = line.first(colon);
        // The value is trimmed but the name is not, so "Host : a" fails the token check because of
        // the blank before the colon.
        const QByteArrayView value = trimBlanks(line.sliced(colon + 1));
        // Also refuses folded lines, which begin with a blank.
        if (!isToken(name))
            return badRequest("Malformed header name");
        if (!isFieldValue(value))
            return badRequest("Control character in a header");
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            ++lengthHeaders;
            // A length over the limit reads as limit + 1 and passes the check below; it is refused
            // with 413 after the loop, so a malformed header further on is reported first.
            request.contentLength = lengthValue(value, limits.maxBodyBytes);
            if (request.contentLength < 0)
                return badRequest("Malformed Content-Length");
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            chunked = true;
        } else if (name.compare("Host", Qt::CaseInsensitive) == 0) {
            ++hostHeaders;
        } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            connection = value;
        }
        // Copies the bytes, because name and value are views into the caller's buffer. Repeated
        // headers are kept in the order sent, which is why value() finds the first.
        request.headers.append({name.toByteArray(), value.toByteArray()});
    }
    if (lengthHeaders > 1)
        return badRequest("More than one Content-Length");
    if (chunked)
        return lengthHeaders > 0 ? badRequest("Content-Length with Transfer-Encoding")
                                 : HttpRefusal{411, QByteArrayLiteral("Send the body with a Content-Length")};
    if (hostHeaders > 1 || (http11 && hostHeaders == 0))
        return badRequest("One Host header is needed");
    if (request.contentLength > limits.maxBodyBytes)
        return HttpRefusal{413, QByteArrayLiteral("Request body too large")};
    // HTTP/1.1 connections stay open unless "close" is asked for; HTTP/1.0 ones close unless
    // "keep-alive" is.
    request.keepAlive =
        http11 ? !hasConnectionOption(connection, "close") : hasConnectionOption(connection, "keep-alive");
    return request;
}

} // namespace morlix::server
