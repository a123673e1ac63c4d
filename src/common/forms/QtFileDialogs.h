#pragma once

#include "common/FileDialogs.h"

namespace morlix {

// The file-open dialog as QFileDialog, owned by the active window when there is one.
class QtFileDialogs final : public FileDialogs
{
public:
    QString chooseFileToOpen(const QString& caption, const QString& startPath,
                             const QString& filter) override;
};

} // namespace morlix
