#pragma once

#include "settings/UserSettings.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace morlix {

class FileDialogs;
class HotKeyEdit;
class MessageBoxes;

// "系统设置": external programs, hot keys, the tracking sound and order confirmation. OK writes the
// user settings file and `options` (the shared state's) at once; Cancel changes nothing.
class TFormOption final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormOption)

public:
    TFormOption(MessageBoxes& messages, FileDialogs& fileDialogs, ProgramOptions& options,
                QString settingsPath, QWidget* parent = nullptr);

    QLineEdit* EditExchange;
    QLineEdit* EditHQExt;
    HotKeyEdit* hkBuy;
    HotKeyEdit* hkSale;
    HotKeyEdit* hkUnlist;
    HotKeyEdit* hkUserInfo;
    HotKeyEdit* hkTodayEntrust;
    HotKeyEdit* hkTodayDeal;
    QCheckBox* cbSound;
    QLineEdit* EditSoundFile;
    QCheckBox* cbEntrustConfirm;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The browse button of the edit with this tag: 0 trading program, 1 quote program, 2 sound file.
    void EditExchangeButtonClick(int tag);
    void hkBuyChange(HotKeyEdit* edit);
    void btnOKClick();

private:
    void FormCreate();
    ProgramOptions optionsShown() const;

    MessageBoxes& m_messages;
    FileDialogs& m_fileDialogs;
    ProgramOptions& m_options;
    QString m_settingsPath;
};

} // namespace morlix
