#pragma once

#include <QString>

namespace morlix {

// Opens an address in the user's browser. Returns false when it could not be handed over.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QString& address) = 0;
};

} // namespace morlix
