#pragma once

#include <QString>

namespace morlix {

// File-open dialog. An empty result means the user cancelled.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    virtual QString chooseFileToOpen(const QString& caption, const QString& startPath,
                                     const QString& filter) = 0;
};

} // namespace morlix
