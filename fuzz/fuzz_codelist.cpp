// Code lists from the web or the cache file: any bytes parse without crashing; a parsed list holds
// no empty entry, an entry that reads has a six-digit code and a name within its bytes, and
// searching the list keeps the result limits.
#include "marketdata/StockSearchUnit.h"
#include "protocol/CodeList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace morlix;
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto entries = ParseCodeList(text);
    if (!entries)
        return 0;
    if (entries->isEmpty())
        std::abort();
    for (const QByteArray& entry : *entries) {
        if (entry.isEmpty())
            std::abort();
        const std::optional<CodeListEntry> read = readCodeListEntry(entry);
        if (read && (read->code.size() != 6 || read->name.size() > codeListNameBytes ||
                     read->initials.size() != entry.size() - codeListInitialsOffset))
            std::abort();
    }
    TStockSearch search(20);
    search.setItems(*entries);
    // A query without lower-case letters is searched as it is, so it finds the entry it came from.
    const QByteArray query = search.Items().front().left(3);
    search.Search(query);
    const bool mustFind = !query.isEmpty() && std::none_of(query.begin(), query.end(),
                                                           [](char c) { return c >= 'a' && c <= 'z'; });
    if ((mustFind && search.Results().isEmpty()) || search.Results().size() > 20)
        std::abort();
    for (const QByteArray& result : search.Results()) {
        if (result.size() > TStockSearch::ResultBytes)
            std::abort();
    }
    return 0;
}
