/*
 * Builds the options dialog and carries the values between its widgets, the shared ProgramOptions
 * and the settings file. The constructor creates the widgets and then lets FormCreate fill them
 * from the shared options. Browse buttons and shortcut edits change only the widgets; on OK,
 * optionsShown collects the values, the file is saved and the shared options are replaced. Cancel
 * leaves both as they were.
 */
#include "settings/forms/OptionUnit.h"

#include "common/FileDialogs.h"
#include "common/MessageBoxes.h"
#include "common/forms/DialogButtons.h"
#include "settings/forms/HotKeyEdit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace morlix {

namespace {

const QString PromptCaption = QStringLiteral("提示信息");

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Set because a QLabel otherwise guesses from the text whether it is rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* header(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // Without this the frame would not paint the white Window colour set below.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Qt::white);
    frame->setPalette(palette);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    QLabel* title = plainLabel(QStringLiteral("系统设置"), frame);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(plainLabel(QStringLiteral("设置系统配置信息，按“确定”按钮后即时生效。"), frame));
    return frame;
}

} // namespace

// Keeps references to the message boxes, file dialogs and options, so these must outlive the
// dialog.
TFormOption::TFormOption(MessageBoxes& messages, FileDialogs& fileDialogs, ProgramOptions& options,
                         QString settingsPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_messages(messages),
      m_fileDialogs(fileDialogs), m_options(options), m_settingsPath(std::move(settingsPath))
{
    setWindowTitle(QStringLiteral("系统设置"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header(this));

    // One row of label, path edit and browse button. The tag later tells EditExchangeButtonClick
    // which edit to fill, so it must agree with the switch there.
    auto browseRow = [this](QGridLayout* grid, int row, const QString& label, int tag) {
        auto* edit = new QLineEdit(this);
        edit->setMinimumWidth(260);
        auto* browse = new QToolButton(this);
        browse->setText(QStringLiteral("..."));
        connect(browse, &QToolButton::clicked, this, [this, tag] { EditExchangeButtonClick(tag); });
        grid->addWidget(plainLabel(label, this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(browse, row, 2);
        return edit;
    };

    auto* tools = new QGroupBox(QStringLiteral("外挂工具"), this);
    auto* toolsGrid = new QGridLayout(tools);
    EditExchange = browseRow(toolsGrid, 0, QStringLiteral("交易软件："), 0);
    EditHQExt = browseRow(toolsGrid, 1, QStringLiteral("行情软件："), 1);
    layout->addWidget(tools);

    auto* keys = new QGroupBox(QStringLiteral("快捷键(只允许F1-F12)"), this);
    auto* keysGrid = new QGridLayout(keys);
    auto hotKeyAt = [this, keysGrid](int index, const QString& label) {
        auto* edit = new HotKeyEdit(this);
        connect(edit, &HotKeyEdit::hotKeyChanged, this, [this, edit] { hkBuyChange(edit); });
        // Two label and edit pairs to a row: index 3 gives row 1 and column 2, with its edit in
        // column 3.
        const int row = index / 2;
        const int column = (index % 2) * 2;
        keysGrid->addWidget(plainLabel(label, this), row, column);
        keysGrid->addWidget(edit, row, column + 1);
        return edit;
    };
    hkBuy = hotKeyAt(0, QStringLiteral("买入："));
    hkSale = hotKeyAt(1, QStringLiteral("卖出："));
    hkUnlist = hotKeyAt(2, QStringLiteral("撤单："));
    hkUserInfo = hotKeyAt(3, QStringLiteral("用户信息："));
    hkTodayEntrust = hotKeyAt(4, QStringLiteral("当日委托："));
    hkTodayDeal = hotKeyAt(5, QStringLiteral("当日成交："));
    layout->addWidget(keys);

    auto* track = new QGroupBox(QStringLiteral("委托追踪"), this);
    auto* trackGrid = new QGridLayout(track);
    cbSound = new QCheckBox(QStringLiteral("声音提示"), this);
    trackGrid->addWidget(cbSound, 0, 0, 1, 3);
    EditSoundFile = browseRow(trackGrid, 1, QStringLiteral("声音文件："), 2);
    layout->addWidget(track);

    auto* other = new QGroupBox(QStringLiteral("其它"), this);
    auto* otherLayout = new QVBoxLayout(other);
    cbEntrustConfirm = new QCheckBox(QStringLiteral("委托提交前需要确认"), this);
    otherLayout->addWidget(cbEntrustConfirm);
    layout->addWidget(other);

    const DialogButtons buttons = addOkCancelRow(*layout, this);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, &TFormOption::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Holds the dialog at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Must come after all the widgets are made, since it writes through the pointers set above.
    FormCreate();
}

void TFormOption::FormCreate()
{
    const ProgramOptions& o = m_options;
    EditExchange->setText(o.tradeProgramPath);
    EditHQExt->setText(o.quoteProgramPath);
    // setHotKey emits nothing, so a stored value is shown without the check in hkBuyChange.
    hkBuy->setHotKey(o.hotKeys.buy);
    hkSale->setHotKey(o.hotKeys.sale);
    hkUnlist->setHotKey(o.hotKeys.unlist);
    hkUserInfo->setHotKey(o.hotKeys.userInfo);
    hkTodayEntrust->setHotKey(o.hotKeys.todayEntrust);
    hkTodayDeal->setHotKey(o.hotKeys.todayDeal);
    cbSound->setChecked(o.needSound);
    EditSoundFile->setText(o.soundFile);
    cbEntrustConfirm->setChecked(o.confirmOrders);
}

void TFormOption::EditExchangeButtonClick(int tag)
{
    QLineEdit* edit = nullptr;
    QString filter;
    switch (tag) {
    case 0:
        edit = EditExchange;
        filter = QStringLiteral("交易软件(*.exe);;所有文件(*)");
        break;
    case 1:
        edit = EditHQExt;
        filter = QStringLiteral("行情软件(*.exe);;所有文件(*)");
        break;
    default:
        edit = EditSoundFile;
        filter = QStringLiteral("声音文件(*.wav)");
        break;
    }
    const QString chosen = m_fileDialogs.chooseFileToOpen(windowTitle(), edit->text(), filter);
    // An empty result keeps the path already entered.
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

// Serves all six shortcut edits. A refused key clears the shortcut instead of bringing back the
// earlier one: Ctrl+F2 is 0x4071, above F12, so the edit ends up empty.
void TFormOption::hkBuyChange(HotKeyEdit* edit)
{
    if (isAcceptedHotKey(edit->hotKey()))
        return;
    m_messages.show(QStringLiteral("无效的快捷键，请重新输入！"), PromptCaption, MessageIcon::Error);
    edit->setHotKey(0);
}

ProgramOptions TFormOption::optionsShown() const
{
    ProgramOptions o;
    o.tradeProgramPath = EditExchange->text();
    o.quoteProgramPath = EditHQExt->text();
    o.confirmOrders = cbEntrustConfirm->isChecked();
    // The order must follow the fields of HotKeys; all six are of one type, so the compiler would
    // not notice a swap.
    o.hotKeys = {hkBuy->hotKey(),      hkSale->hotKey(),         hkUnlist->hotKey(),
                 hkUserInfo->hotKey(), hkTodayEntrust->hotKey(), hkTodayDeal->hotKey()};
    o.needSound = cbSound->isChecked();
    o.soundFile = EditSoundFile->text();
    return o;
}

void TFormOption::btnOKClick()
{
    const ProgramOptions o = optionsShown();
    // Both branches below replace this value, so its empty error is never shown.
    Status saved = Status::failure({});
    // Read afresh so that keys other code has saved meanwhile are kept; writeProgramOptions
    // changes only its own. If the read fails, nothing is saved.
    Result<IniFile> file = loadUserSettingsFile(m_settingsPath);
    if (file) {
        IniFile settings = std::move(file).value();
        writeProgramOptions(settings, o);
        saved = saveUserSettingsFile(settings);
    } else {
        saved = Status::failure(file.error());
    }
    // The shared options change only after a successful save, so a failed one leaves the program
    // on the old values.
    if (saved)
        m_options = o;
    else
        m_messages.show(saved.error(), QCoreApplication::applicationName(), MessageIcon::Error);
    // Closes the dialog in either case; an Accepted result does not tell the caller that the save
    // worked.
    accept();
}

} // namespace morlix
