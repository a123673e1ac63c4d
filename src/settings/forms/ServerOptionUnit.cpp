/*
 * Fills three boxes with the server names of the configuration file and stores the chosen
 * positions in the user settings file. The constructor builds the controls before it runs
 * FormCreate, which loads the lists first and selects the stored positions afterwards, since a
 * position can only be checked against a filled box. What is stored is an index, not a name or
 * address, so reordering a section of the configuration file changes which server a stored choice
 * means.
 */
#include "settings/forms/ServerOptionUnit.h"

#include "common/MessageBoxes.h"
#include "common/forms/DialogButtons.h"
#include "settings/MorlixServers.h"
#include "settings/UserSettings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace morlix {

namespace {

// Shows the stored position, or the first item when it is out of range.
void selectStored(QComboBox* box, int position)
{
    // With three items, position 2 is kept while 3 and -1 become 0. An empty box has no item 0 to
    // select and stays at -1.
    box->setCurrentIndex(position >= 0 && position < box->count() ? position : 0);
}

} // namespace

TFormServerOption::TFormServerOption(MessageBoxes& messages, QString configPath, QString settingsPath,
                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_messages(messages),
      m_configPath(std::move(configPath)), m_settingsPath(std::move(settingsPath))
{
    setWindowTitle(QStringLiteral("服务器设置"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbbServer = new QComboBox(this);
    cbbFlashHQ = new QComboBox(this);
    cbbHQ = new QComboBox(this);
    for (QComboBox* box : {cbbServer, cbbFlashHQ, cbbHQ})
        box->setMinimumWidth(200);
    form->addRow(QStringLiteral("登陆服务器："), cbbServer);
    form->addRow(QStringLiteral("内置行情："), cbbFlashHQ);
    form->addRow(QStringLiteral("行情服务器："), cbbHQ);
    layout->addLayout(form);

    const DialogButtons buttons = addOkCancelRow(*layout, this);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnOK, &QPushButton::clicked, this, &TFormServerOption::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TFormServerOption::FormCreate()
{
    const std::pair<QComboBox*, QString> lists[] = {{cbbServer, QStringLiteral("server")},
                                                    {cbbHQ, QStringLiteral("HQ")},
                                                    {cbbFlashHQ, QStringLiteral("FlashHQ")}};
    // The first section that cannot be loaded ends the whole method, so one message is shown and
    // not one for each box.
    for (const auto& [box, section] : lists) {
        TMorlixServers servers;
        if (Status loaded = servers.Load(m_configPath, section); !loaded) {
            showStandardError(loaded.error());
            return;
        }
        for (const TMorlixServerRec& server : servers.Items())
            box->addItem(server.Name);
    }
    Result<IniFile> settings = loadUserSettingsFile(m_settingsPath);
    // A settings file that cannot be read is not reported here; the default positions stand in for
    // it, and btnOKClick reads the file again and shows the error.
    const ServerPositions stored = settings ? readServerPositions(settings.value()) : ServerPositions{};
    selectStored(cbbServer, stored.server);
    selectStored(cbbHQ, stored.hq);
    selectStored(cbbFlashHQ, stored.flashHQ);
}

void TFormServerOption::btnOKClick()
{
    // Read afresh, so the positions go into the file's present contents and not into a copy from
    // when the dialog opened.
    Result<IniFile> file = loadUserSettingsFile(m_settingsPath);
    if (!file) {
        showStandardError(file.error());
        accept();
        return;
    }
    IniFile settings = std::move(file).value();
    // The values go by place: login, quote, then built-in quote server. The rows on the form have
    // the last two the other way round.
    writeServerPositions(settings,
                         {cbbServer->currentIndex(), cbbHQ->currentIndex(), cbbFlashHQ->currentIndex()});
    if (Status saved = saveUserSettingsFile(settings); !saved)
        showStandardError(saved.error());
    accept();
}

void TFormServerOption::showStandardError(const QString& text)
{
    m_messages.show(text, QCoreApplication::applicationName(), MessageIcon::Error);
}

} // namespace morlix
