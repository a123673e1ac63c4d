#pragma once

#include <QString>

namespace morlix {

// File-open dialog. An empty result means the user cancelled. The filter is in Qt's form, entries
// separated by ";;": "交易软件(*.exe);;所有文件(*)".
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    virtual QString chooseFileToOpen(const QString& caption, const QString& startPath,
                                     const QString& filter) = 0;
};

} // namespace morlix
