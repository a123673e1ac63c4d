#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace morlix {

class MessageBoxes;

// "服务器设置": which application server, external quote program server and quote server to use.
// The choice is written to the user settings file and takes effect at the next start.
class TFormServerOption final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormServerOption)

public:
    TFormServerOption(MessageBoxes& messages, QString configPath, QString settingsPath,
                      QWidget* parent = nullptr);

    QComboBox* cbbServer;
    QComboBox* cbbFlashHQ;
    QComboBox* cbbHQ;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void btnOKClick();

private:
    void FormCreate();
    void showStandardError(const QString& text);

    MessageBoxes& m_messages;
    QString m_configPath;
    QString m_settingsPath;
};

} // namespace morlix
