/*
 * Copies the code, name and pinyin of each security into a protocol entry and leaves the text
 * layout to the protocol's writers, so a single entry and the whole list carry the same fields.
 */
#include "site/CodeListWriter.h"

#include "protocol/CodeList.h"

namespace morlix::server {

namespace {

CodeListEntry entryOf(const SecurityInfo& security)
{
    return {security.code, security.name, security.pinyin};
}

} // namespace

QByteArray codeListEntry(const SecurityInfo& security)
{
    return codeListEntryText(entryOf(security));
}

QByteArray writeCodeList(const QList<SecurityInfo>& securities)
{
    QList<CodeListEntry> entries;
    entries.reserve(securities.size());
    for (const SecurityInfo& security : securities)
        entries.append(entryOf(security));
    return morlix::writeCodeList(entries);
}

} // namespace morlix::server
