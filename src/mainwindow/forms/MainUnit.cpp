/*
 * Builds the main window and routes its commands. The constructor fills in missing hooks, then
 * FormCreate makes the ribbon, status bar, panels, tray icon, timer and popup in an order that
 * later steps rely on. Ribbon buttons are QActions found again by object name; a click or a hot
 * key triggers the same action, whose handler shows a panel, calls the trading commands, opens a
 * web address, starts a program or runs a dialog. Options, site and session are references to
 * shared state, not copies. closeEvent takes the popup, the tray icon and the quote program down
 * with the window.
 */
#include "mainwindow/forms/MainUnit.h"

#include "common/IniFile.h"
#include "common/WebAddress.h"
#include "mainwindow/forms/DeferredStyleIcon.h"
#include "mainwindow/forms/FlashHQUnit.h"
#include "mainwindow/forms/RibbonBar.h"
#include "mainwindow/forms/TradingCommands.h"
#include "settings/UserSettings.h"
#include "settings/forms/OptionUnit.h"
#include "settings/forms/ServerOptionUnit.h"
#include "startup/GlobalShare.h"
#include "startup/StartupSequence.h"
#include "startup/forms/AboutUnit.h"
#include "tracking/forms/TrackUnit.h"
#include "webcontent/forms/PopupUnit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace morlix {

namespace {

const QString Caption = QStringLiteral("提示信息");
// Class and caption together identify the quote window. The same pair is used to find it at start
// and to ask it to close, so the two strings must match what that program registers.
const QString QuoteWindowClass = QStringLiteral("TMorlixeFlashHQ");
const QString QuoteWindowCaption = QStringLiteral("MorlixeFlashHQ");

// The two pictures of the tracking icon: image 0 logged in, image 1 not.
QPixmap trackStatePicture(bool loggedIn)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::darkGray);
    painter.setBrush(loggedIn ? QColor(0, 170, 0) : QColor(200, 0, 0));
    // The circle spans 2 to 14 in a 16-pixel square, which leaves two pixels on each side for the
    // smoothed outline.
    painter.drawEllipse(2, 2, 12, 12);
    return picture;
}

// A large button picture for a command that the style has no large picture for: its key character in
// white on a coloured tile.
QIcon glyphIcon(QChar glyph, QColor colour)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The tile is inset by one pixel, so its antialiased edge is not cut off by the 32-pixel
    // picture.
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString(glyph));
    return QIcon(picture);
}

// Ties a ribbon action to the option field that holds its hot key. `name` must equal an object
// name given in buildRibbon. `prefix` ends with an open bracket that the key text and "]"
// complete; `plain` is the whole caption when no key is set.
struct HotKeyButton
{
    const char* name;
    ShortCut HotKeys::*key;
    const char16_t* prefix;
    const char16_t* plain;
};

// In the order the hot keys are tried: the first equal one wins.
constexpr HotKeyButton HotKeyButtons[] = {
    {"dxbtnBuy", &HotKeys::buy, u"买入[", u"买\u3000入"},
    {"dxbtnSale", &HotKeys::sale, u"卖出[", u"卖\u3000出"},
    {"dxbtnUnlist", &HotKeys::unlist, u"撤单[", u"撤\u3000单"},
    {"dxbtnUserInfo", &HotKeys::userInfo, u"用户信息[", u"用户信息"},
    {"dxBarBtnTodayEntrust", &HotKeys::todayEntrust, u"当日委托[", u"当日委托"},
    {"dxbtnTodayDeal", &HotKeys::todayDeal, u"当日成交[", u"当日成交"},
};

} // namespace

const QStringList TMainForm::CalculatorPrograms = {
    QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),         QStringLiteral("galculator"),
    QStringLiteral("mate-calc"),        QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
const QStringList TMainForm::TextEditorPrograms = {QStringLiteral("gnome-text-editor"),
                                                   QStringLiteral("gedit"),
                                                   QStringLiteral("kate"),
                                                   QStringLiteral("kwrite"),
                                                   QStringLiteral("mousepad"),
                                                   QStringLiteral("pluma"),
                                                   QStringLiteral("xed"),
                                                   QStringLiteral("featherpad"),
                                                   QStringLiteral("leafpad")};

// Binds references and copies nothing, so the GlobalShare must outlive every window made from this
// value.
MainWindowShare MainWindowShare::from(GlobalShare& share)
{
    return {share.site(), share.session(), share.options()};
}

// m_context is declared before the other members and so is filled first. They are read from it and
// not from `context`, which has been moved from by then; changing the declaration order would
// break this.
TMainForm::TMainForm(MainFormContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_platform(m_context.platform),
      m_share(m_context.share), m_trayAvailable(m_context.trayAvailable)
{
    // Both hooks are called later without a test, and calling an empty std::function throws, so
    // the defaults must be in place before any command can run.
    if (!m_context.findProgram)
        m_context.findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    if (!m_context.runDialog)
        m_context.runDialog = [](QDialog& dialog) { return dialog.exec(); };
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Taken off first, so that no application event reaches eventFilter while the window is being
    // torn down.
    qApp->removeEventFilter(this);
    // The popup is given no parent, so it has to be deleted here. The QPointer becomes null if the
    // popup has gone already, and deleting null does nothing.
    delete m_popup.data();
}

// The order matters: the ribbon and the status bar come first, because the steps after them look
// up actions and use the labels; the configuration follows, because the title, the tab visibility
// and the tracking panel are made from it.
void TMainForm::FormCreate()
{
    resize(1024, 755);
    // Centres the window in the area that docks and panels leave free. On a free area of 1920 x
    // 1080 at the origin the centres are (959, 539) and (511, 377), so the window goes to (448,
    // 162). With no screen it stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Tool tips then show even while another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    Ribbon = new RibbonBar(this);
    Panels = new QStackedWidget(this);
    StatusBar = new QStatusBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Ribbon);
    layout->addWidget(Panels, 1);
    layout->addWidget(StatusBar);
    buildRibbon();
    buildStatusBar();

    // Must run before the title, the tab visibility and the tracking panel below, which take their
    // values from it, and before the popup, which looks up its address in the same list.
    ReadMainConfig();
    // Needs the actions from buildRibbon, since it uses the looked-up pointers without a null
    // test.
    UpdateHotKeyCaptions();
    Ribbon->setTabVisible(TabService, m_serviceTab);
    Ribbon->setCurrentTab(TabMain);

    QCoreApplication::setApplicationName(m_share.site.title());
    setWindowTitle(mainWindowCaption(m_share.site.title(), m_share.session.profile()));
    // Only a desktop with a tray gets the icon.
    if (m_trayAvailable)
        buildTrayIcon();

    lbPMD->clear();

    FormFlashHQ = new TFormFlashHQ(Panels);
    FormTrack = new TFormTrack(
        {m_share.session.servers(), m_share.session.serverUrl(), m_share.site.urls(), m_share.options},
        m_platform, Panels);
    // The trading panel is made by the caller, but adding it to the stack gives it a new parent,
    // so it is destroyed with this window.
    FormMainFunc = m_context.tradingPanel;
    Panels->addWidget(FormFlashHQ);
    Panels->addWidget(FormTrack);
    Panels->addWidget(FormMainFunc);
    // A stacked widget shows the first page added, here the quote host, so the trading panel has
    // to be chosen explicitly.
    Panels->setCurrentWidget(FormMainFunc);
    // Signal to signal: the request is passed on unchanged to whoever listens to this window.
    connect(FormTrack, &TFormTrack::trackRefreshRequested, this, &TMainForm::WM_TRACK_REFRESH);
    connect(FormTrack, &TFormTrack::tradeOffered, this, &TMainForm::offerTrade);

    // Needs FormFlashHQ to exist, because a window that is found is handed to it at once.
    adoptQuoteWindow();
    ShowTrackState(false);

    Timer.setInterval(NoticeRotation::IntervalMs);
    connect(&Timer, &QTimer::timeout, this, &TMainForm::TimerTimer);
    Timer.start();
    // Sees the keys before the focused control, and the clicks on the notice line.
    qApp->installEventFilter(this);

    // It starts below the screen and shows itself once its page is in.
    m_popup = new TFormPopup(m_context.configPath, UrlListValue(m_share.site.urls(), QStringLiteral("news")),
                             m_platform.urls);
}

// Copies the title and the addresses into the shared site and keeps the rest in members. It runs
// once, from FormCreate, so later changes to the file are not seen by this window.
void TMainForm::ReadMainConfig()
{
    const Result<IniFile> loaded = IniFile::load(m_context.configPath);
    // A file that cannot be loaded counts as an empty one: the service tab stays visible, the
    // addresses already in the site are kept, and no error is shown.
    const IniFile config = loaded ? loaded.value() : IniFile();
    m_share.site.setTitle(readAppTitle(config));
    m_serviceTab = config.readBool(QStringLiteral("App"), QStringLiteral("Service"), true);
    // Without a [URL] section the present addresses stay; replacing them with an empty list would
    // lose them.
    if (config.sectionExists(QStringLiteral("URL")))
        m_share.site.setUrls(config.sectionValues(QStringLiteral("URL")));
    // Looked up after setUrls, so that it comes from the addresses just read.
    m_communityUrl = UrlListValue(m_share.site.urls(), QStringLiteral("community"));
    m_signSecret = config.readBytes(QStringLiteral("community"), QStringLiteral("SignKey"), {});
}

// The object name is the key by which action() finds the result again, so it must be unique. The
// window is the parent and owns the action; callers just place it in a group.
QAction* TMainForm::makeAction(const char* name, const QString& caption, const QString& hint,
                               const QIcon& icon, void (TMainForm::*handler)())
{
    auto* made = new QAction(icon, caption, this);
    made->setObjectName(QString::fromLatin1(name));
    made->setToolTip(hint);
    made->setStatusTip(hint);
    connect(made, &QAction::triggered, this, handler);
    m_actions.append(made);
    return made;
}

// Compares the names exactly, in the order the actions were made, and gives null for an unknown
// name. The hot key code does not test for null, so renaming a button means changing HotKeyButtons
// too.
QAction* TMainForm::action(const QString& buttonName) const
{
    for (QAction* candidate : m_actions) {
        if (candidate->objectName() == buttonName)
            return candidate;
    }
    return nullptr;
}

// The tabs must be added in the order of the RibbonTab enum, because FormCreate uses those
// constants as indexes when it hides the service tab and picks the first one.
void TMainForm::buildRibbon()
{
    const auto make = [this](const char* name, const char16_t* caption, const char16_t* hint,
                             QStyle::StandardPixmap icon, void (TMainForm::*handler)()) {
        return makeAction(name, QString::fromUtf16(caption), QString::fromUtf16(hint),
                          deferredStyleIcon(*this, icon), handler);
    };
    // For buttons without a fitting style icon: the first character of the caption becomes the
    // picture, so "计算器" gets a tile with "计". The caption must not be empty, since front() needs a
    // character.
    const auto makeGlyph = [this](const char* name, const char16_t* caption, const char16_t* hint,
                                  QColor colour, void (TMainForm::*handler)()) {
        const QString text = QString::fromUtf16(caption);
        const QChar glyph = text.front();
        return makeAction(name, text, QString::fromUtf16(hint),
                          deferredIcon([glyph, colour] { return glyphIcon(glyph, colour); }), handler);
    };
    // Made once and placed in two groups, on the main tab and among the external tools. Making it
    // twice would give two actions with the same object name.
    QAction* hqExt =
        makeGlyph("dxtbHQExt", u"外挂行情", u"外挂行情", QColor(0, 120, 60), &TMainForm::dxtbHQExtClick);

    const int main = Ribbon->addTab(QStringLiteral("主功能"));
    Ribbon->addGroup(main, QStringLiteral("行情"),
                     {makeGlyph("dxbtnHQ", u"内置行情", u"嵌入式实时行情", QColor(200, 40, 40),
                                &TMainForm::AdvGlowButton8Click),
                      hqExt});
    Ribbon->addGroup(main, QStringLiteral("用户信息"),
                     {make("dxbtnUserInfo", u"用户信息", u"查看用户的资金、股票信息",
                           QStyle::SP_FileDialogInfoView, &TMainForm::gbUserinfoClick),
                      make("dxbtnYjbg", u"业绩报告", u"查看个人的业绩报告", QStyle::SP_FileDialogDetailedView,
                           &TMainForm::gbYjbgClick),
                      make("dxbtnHomepage", u"个人首页", u"个人首页", QStyle::SP_DirHomeIcon,
                           &TMainForm::gbHomePageClick)});
    // These names, like those of the user information and today's queries, are also listed in
    // HotKeyButtons. The captions given here are soon replaced by UpdateHotKeyCaptions.
    Ribbon->addGroup(
        main, QStringLiteral("交易"),
        {make("dxbtnBuy", u"买\u3000入", u"买入股票", QStyle::SP_ArrowUp, &TMainForm::AdvGlowButton4Click),
         make("dxbtnSale", u"卖\u3000出", u"卖出股票", QStyle::SP_ArrowDown, &TMainForm::AdvGlowButton5Click),
         make("dxbtnUnlist", u"撤\u3000单", u"撤单当日未成交的委托", QStyle::SP_DialogCancelButton,
              &TMainForm::dxbtnUnlist1Click)});
    Ribbon->addGroup(main, QStringLiteral("交易查询"),
                     {make("dxBarBtnTodayEntrust", u"当日委托", u"查看当日的委托情况",
                           QStyle::SP_FileDialogListView, &TMainForm::dxBarBtnTodayEntrust1Click),
                      make("dxbtnTodayDeal", u"当日成交", u"查看当日的成交情况", QStyle::SP_DialogApplyButton,
                           &TMainForm::dxbtnTodayDeal1Click),
                      make("dxbtnHistory", u"历史成交", u"查看历史成交情况", QStyle::SP_FileDialogBack,
                           &TMainForm::AdvGlowButton1Click)});
    Ribbon->addGroup(main, QStringLiteral("高手追踪"),
                     {make("dxBarBtnTrack", u"委托追踪", u"委托追踪", QStyle::SP_MediaPlay,
                           &TMainForm::dxBarBtnTrackClick),
                      make("dxBarOrder", u"订制追踪", u"订制追踪的高手名单", QStyle::SP_FileDialogNewFolder,
                           &TMainForm::dxBarOrderClick),
                      make("dxtbSMS", u"短信追踪", u"短信追踪", QStyle::SP_MessageBoxInformation,
                           &TMainForm::AdvGlowButton11Click)});

    const int service = Ribbon->addTab(QStringLiteral("服务区"));
    Ribbon->addGroup(service, QStringLiteral("特色服务"),
                     {make("dxbtnPHB", u"排行榜", u"排行榜", QStyle::SP_TitleBarShadeButton,
                           &TMainForm::AdvGlowButton2Click),
                      make("dxbtnGsccgk", u"高手操作公开", u"高手操作公开", QStyle::SP_FileDialogContentsView,
                           &TMainForm::AdvGlowButton3Click),
                      make("dxbtnHotStock", u"每日热点股票", u"每日热点股票", QStyle::SP_BrowserReload,
                           &TMainForm::AdvGlowButton6Click)});
    Ribbon->addGroup(service, QStringLiteral("网站推荐"),
                     {makeGlyph("dxbtnVIP", u"禾岚网有奖站", u"禾岚网有奖站", QColor(200, 140, 0),
                                &TMainForm::AdvGlowButton12Click),
                      makeGlyph("dxbtnFree", u"禾岚网免费站", u"禾岚网免费站", QColor(0, 140, 140),
                                &TMainForm::AdvGlowButton13Click),
                      make("dxbtnFreeRegister", u"免费申请比赛小组", u"免费申请比赛小组",
                           QStyle::SP_FileDialogNewFolder, &TMainForm::AdvGlowButton14Click)});

    const int system = Ribbon->addTab(QStringLiteral("系统"));
    Ribbon->addGroup(system, QStringLiteral("系统设置"),
                     {make("dxbtnOption", u"系统选项", u"系统选项", QStyle::SP_FileDialogDetailedView,
                           &TMainForm::AdvGlowButton17Click),
                      makeGlyph("dxbtnServer", u"服务器设置", u"服务器设置", QColor(90, 90, 90),
                                &TMainForm::AdvGlowButton15Click)});
    Ribbon->addGroup(
        system, QStringLiteral("外部工具"),
        {makeGlyph("dxtbTradeSoft", u"交易软件", u"交易软件", QColor(30, 90, 170),
                   &TMainForm::AdvGlowButton16Click),
         hqExt,
         makeGlyph("dxbtnCalc", u"计算器", u"计算器", QColor(120, 80, 160), &TMainForm::dxbtnCalcClick),
         make("dxbtnNotepad", u"计事本", u"计事本", QStyle::SP_FileIcon, &TMainForm::dxbtnNotepadClick)});
    Ribbon->addGroup(
        system, QStringLiteral("帮助"),
        {make("dxbtnAbout", u"关于", u"关于本软件", QStyle::SP_MessageBoxInformation,
              &TMainForm::AdvGlowButton18Click),
         make("dxbtnHelp", u"帮助", u"帮助", QStyle::SP_DialogHelpButton, &TMainForm::AdvGlowButton19Click),
         make("dxbtnWebsite", u"网站", u"网站", QStyle::SP_DirHomeIcon, &TMainForm::AdvGlowButton20Click)});
}

void TMainForm::buildStatusBar()
{
    ImageTrack = new QLabel(StatusBar);
    ImageTrack->setFixedWidth(20);
    ImageTrack->setAlignment(Qt::AlignCenter);
    lbPMD = new QLabel(StatusBar);
    lbPMD->setFixedWidth(300);
    // Notice text is shown literally; with automatic detection, text that looks like markup would
    // be rendered as rich text.
    lbPMD->setTextFormat(Qt::PlainText);
    lbPMD->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lbPMD->setCursor(Qt::PointingHandCursor);
    StatusBar->addWidget(ImageTrack);
    StatusBar->addWidget(lbPMD);
    // An empty label with stretch takes the remaining width and keeps the two before it at their
    // fixed sizes on the left.
    StatusBar->addWidget(new QLabel(StatusBar), 1);
}

// Looks once, while the window is being made, so a quote program started later is not embedded.
// The handle is kept even when Adopt returns false, because closeEvent uses it to decide whether
// to ask that program to close.
void TMainForm::adoptQuoteWindow()
{
    const std::optional<quintptr> found = m_platform.windows.findWindow(QuoteWindowClass, QuoteWindowCaption);
    m_quoteWindow = found.value_or(0);
    if (found)
        FormFlashHQ->Adopt(*found);
}

// Runs at creation and again after the option dialog is accepted. A key of 0 means none and gives
// the plain caption; otherwise, if the key's text is "F1", the buy button reads "买入[F1]".
void TMainForm::UpdateHotKeyCaptions()
{
    for (const HotKeyButton& button : HotKeyButtons) {
        const ShortCut key = m_share.options.hotKeys.*button.key;
        action(QString::fromLatin1(button.name))
            ->setText(key != 0 ? QString::fromUtf16(button.prefix) + shortCutToText(key) + u']'
                               : QString::fromUtf16(button.plain));
    }
}

// Returns true when a key was used up. Triggering the action takes the same path as a click, so
// the panel switch and the trading command stay in one place.
bool TMainForm::handleHotKey(int key)
{
    // Other keys are refused here, so a hot key option outside F1 to F12 has no effect.
    if (key < Qt::Key_F1 || key > Qt::Key_F12)
        return false;
    // Qt numbers the function keys consecutively, so F3 gives 2 + 1 = 3. The options are read at
    // each press, and a changed key therefore works without being registered anew.
    const ShortCut pressed = shortcut::fKey(key - Qt::Key_F1 + 1);
    for (const HotKeyButton& button : HotKeyButtons) {
        if (m_share.options.hotKeys.*button.key == pressed) {
            action(QString::fromLatin1(button.name))->trigger();
            return true;
        }
    }
    return false;
}

// Installed on the application, so it sees the events of all objects. The window() test limits hot
// keys to controls inside this window; a dialog on top is its own window and keeps its function
// keys.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // The type test must come before the cast: a key press also passes through a QWindow, which is
    // not a widget.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keeps just the four real modifiers, so flags such as the keypad one do not stop a hot
        // key.
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Auto-repeat is left out, so holding a key down triggers the command once and not again
        // and again.
        if (modifiers == Qt::NoModifier && !key->isAutoRepeat() && handleHotKey(key->key())) {
            // Accepted, so that it is not offered to the parents of the focused control again.
            event->accept();
            return true;
        }
    }
    // The label has no click signal, so the release is caught here. The event is not consumed and
    // still reaches the label.
    if (watched == lbPMD && event->type() == QEvent::MouseButtonRelease)
        lbPMDClick();
    return QWidget::eventFilter(watched, event);
}

void TMainForm::ShowTrackState(bool loggedIn)
{
    ImageTrack->setPixmap(trackStatePicture(loggedIn));
    ImageTrack->setToolTip(loggedIn ? QStringLiteral("已经登录高手跟踪服务器")
                                    : QStringLiteral("未登录高手跟踪服务器"));
}

void TMainForm::TrackStateMessage(int wParam)
{
    if (wParam == 0 || wParam == 1)
        ShowTrackState(wParam == 1);
}

void TMainForm::QuotesDone(int listId)
{
    Q_EMIT WM_QUOTES_DONE(listId);
}

void TMainForm::TimerTimer()
{
    // The notice lines are fetched from the site at every tick, so new lines appear without a
    // restart. The label is touched just when Tick reports a change.
    if (m_notice.Tick(m_share.site.noticeLines()))
        lbPMD->setText(m_notice.Caption());
}

void TMainForm::buildTrayIcon()
{
    TrayIcon = new QSystemTrayIcon(this);
    // A tray entry needs a picture, so the style's computer icon stands in when the window has
    // none.
    TrayIcon->setIcon(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon());
    TrayIcon->setToolTip(m_share.site.title());
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Both single and double clicks bring the window back, as desktops differ in which one
        // they report. The context click is left to the menu.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            TrayIconClick();
    });
    TrayMenu = new QMenu(this);
    connect(TrayMenu->addAction(QStringLiteral("显示主窗口")), &QAction::triggered, this,
            &TMainForm::TrayIconClick);
    // The window may be hidden in the tray, where closing it alone would not end the program.
    connect(TrayMenu->addAction(QStringLiteral("退出")), &QAction::triggered, this, [this] {
        close();
        QCoreApplication::quit();
    });
    // The tray icon does not take ownership of the menu, which is why the menu was given this
    // window as its parent.
    TrayIcon->setContextMenu(TrayMenu);
    TrayIcon->show();
}

void TMainForm::lbPMDClick()
{
    // Before the first notice, or for a notice without an address, a click does nothing.
    if (!m_notice.NoticeUrl().isEmpty())
        openWebAddress(m_platform.urls, m_notice.NoticeUrl());
}

void TMainForm::TrayIconClick()
{
    // Undoes both hiding and minimising. It must come first, since a hidden window can be neither
    // raised nor activated.
    showNormal();
    raise();
    activateWindow();
}

void TMainForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Hiding waits for the next pass of the event loop, so the state change is finished before the
    // window disappears. Without a tray the window stays minimised, because nothing could bring it
    // back once hidden.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_trayAvailable)
        QTimer::singleShot(0, this, &QWidget::hide);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Asks for the close by class and caption, and just when a window was found at start. The
    // request is posted, so closing does not wait for the other program.
    if (m_quoteWindow != 0)
        m_platform.windows.postClose(QuoteWindowClass, QuoteWindowCaption);
    // Null when the popup was already destroyed; it is a separate window and would otherwise stay
    // open.
    if (m_popup)
        m_popup->close();
    if (TrayIcon != nullptr)
        TrayIcon->hide();
    event->accept();
}

void TMainForm::showPanel(QWidget* panel)
{
    Panels->setCurrentWidget(panel);
}

void TMainForm::showTradingPanel()
{
    showPanel(FormMainFunc);
}

// Collects the addresses, session data and today's date anew at each call, so a change of user or
// server is picked up. An empty address means that the command has no page, and nothing is opened.
void TMainForm::openCommand(WebCommand command)
{
    const SessionState& session = m_share.session;
    const WebLinkContext context{m_share.site.urls(),
                                 session.serverUrl(),
                                 session.profile().TeamId,
                                 {m_communityUrl, session.userId(), session.profile().UserName, m_signSecret,
                                  m_platform.clock.now().date()}};
    const QString address = CommandAddress(command, context);
    if (!address.isEmpty())
        openWebAddress(m_platform.urls, address);
}

void TMainForm::offerTrade(bool sell, const QString& code, const QString& priceText)
{
    // Shows the panel before filling it, so the user sees the order that was prepared. The last
    // argument is always the text "100".
    showTradingPanel();
    m_context.trading.PrefillOrder(sell, code, priceText, QStringLiteral("100"));
}

// With a path already set, goes straight to the start. Otherwise it asks, lets the user choose a
// file and remembers it; declining the question or cancelling the file dialog leaves everything as
// it was.
void TMainForm::startExternal(bool tradeProgram)
{
    // A reference into the shared options, so the assignment further down changes the option
    // itself and the next click does not ask again.
    QString& path = tradeProgram ? m_share.options.tradeProgramPath : m_share.options.quoteProgramPath;
    if (path.isEmpty()) {
        const QString question = tradeProgram
                                     ? QStringLiteral("您还没有指定交易软件，是否现在进行手动选择？")
                                     : QStringLiteral("您还没有指定外挂的行情软件，是否现在进行手动选择？");
        if (m_platform.messages.show(question, Caption, MessageIcon::Question, MessageButtons::YesNo) !=
            MessageAnswer::Yes)
            return;
        const QString chosen = m_platform.fileDialogs.chooseFileToOpen(
            Caption, {},
            tradeProgram ? QStringLiteral("交易软件(*.exe);;所有文件(*)")
                         : QStringLiteral("行情软件(*.exe);;所有文件(*)"));
        if (chosen.isEmpty())
            return;
        path = chosen;
        // The settings file is read again and one value is changed in it, so the other settings
        // are written back as they were read.
        Result<IniFile> file = loadUserSettingsFile(m_context.userSettingsPath);
        // Carries a load error over to the message below; saving is tried just when the load
        // succeeded.
        Status saved = file ? Status::success() : Status::failure(file.error());
        if (file) {
            IniFile settings = std::move(file).value();
            settings.writeString(QStringLiteral("User"),
                                 tradeProgram ? QStringLiteral("Exchange") : QStringLiteral("HQExt"), path);
            saved = saveUserSettingsFile(settings);
        }
        // A failed save is reported but does not stop the start: the choice then holds for this
        // run and is lost afterwards.
        if (!saved)
            m_platform.messages.show(saved.error(), Caption, MessageIcon::Error);
    }
    m_platform.programs.start(path, {}, WindowShow::Normal);
}

// The first program found wins: with gnome-calculator absent and kcalc present, kcalc is started
// and the rest are not looked for. When none is found, the message lists all the names, joined by
// "、".
void TMainForm::startDesktopTool(const QStringList& programs, const QString& missingText)
{
    for (const QString& program : programs) {
        const QString found = m_context.findProgram(program);
        if (!found.isEmpty()) {
            m_platform.programs.start(found, {}, WindowShow::Normal);
            return;
        }
    }
    m_platform.messages.show(missingText + programs.join(QStringLiteral("、")), Caption,
                             MessageIcon::Information);
}

void TMainForm::AdvGlowButton8Click()
{
    showPanel(FormFlashHQ);
}

void TMainForm::dxtbHQExtClick()
{
    startExternal(false);
}

void TMainForm::gbUserinfoClick()
{
    // The panel is brought forward before the command, so that its result is visible. The buy,
    // sell, cancel and today's query handlers follow the same order.
    showTradingPanel();
    m_context.trading.CommandUserInfo();
}

void TMainForm::gbYjbgClick()
{
    openCommand(WebCommand::Yjbg);
}

void TMainForm::gbHomePageClick()
{
    openCommand(WebCommand::Homepage);
}

void TMainForm::AdvGlowButton4Click()
{
    showTradingPanel();
    m_context.trading.CommandBuy();
}

void TMainForm::AdvGlowButton5Click()
{
    showTradingPanel();
    m_context.trading.CommandSale();
}

void TMainForm::dxbtnUnlist1Click()
{
    showTradingPanel();
    m_context.trading.CommandUnlist();
}

void TMainForm::dxBarBtnTodayEntrust1Click()
{
    showTradingPanel();
    m_context.trading.CommandTodayEntrust();
}

void TMainForm::dxbtnTodayDeal1Click()
{
    showTradingPanel();
    m_context.trading.CommandTodayDeal();
}

void TMainForm::AdvGlowButton1Click()
{
    // Past deals come from a web page, whereas today's entrusts and deals are shown by the trading
    // panel.
    openCommand(WebCommand::History);
}

void TMainForm::dxBarBtnTrackClick()
{
    showPanel(FormTrack);
}

void TMainForm::dxBarOrderClick()
{
    openCommand(WebCommand::Subscription);
}

void TMainForm::AdvGlowButton11Click()
{
    openCommand(WebCommand::Sms);
}

void TMainForm::AdvGlowButton2Click()
{
    openCommand(WebCommand::Ranking);
}

void TMainForm::AdvGlowButton3Click()
{
    openCommand(WebCommand::ExpertTrades);
}

void TMainForm::AdvGlowButton6Click()
{
    openCommand(WebCommand::HotStocks);
}

void TMainForm::AdvGlowButton12Click()
{
    openCommand(WebCommand::VipSite);
}

void TMainForm::AdvGlowButton13Click()
{
    openCommand(WebCommand::FreeSite);
}

void TMainForm::AdvGlowButton14Click()
{
    openCommand(WebCommand::FreeGroup);
}

void TMainForm::AdvGlowButton17Click()
{
    TFormOption dialog(m_platform.messages, m_platform.fileDialogs, m_share.options,
                       m_context.userSettingsPath, this);
    // The captions show the hot keys, so they are rebuilt after acceptance; a cancelled dialog
    // leaves them alone.
    if (m_context.runDialog(dialog) == QDialog::Accepted)
        UpdateHotKeyCaptions();
}

void TMainForm::AdvGlowButton15Click()
{
    TFormServerOption dialog(m_platform.messages, m_context.configPath, m_context.userSettingsPath, this);
    // The result is not needed: this window reloads nothing afterwards, and its own settings stay
    // as they were read at creation.
    m_context.runDialog(dialog);
}

void TMainForm::AdvGlowButton16Click()
{
    startExternal(true);
}

void TMainForm::dxbtnCalcClick()
{
    // The text ends with a colon because startDesktopTool appends the program names to it.
    startDesktopTool(CalculatorPrograms, QStringLiteral("没有找到计算器程序。请安装以下程序之一："));
}

void TMainForm::dxbtnNotepadClick()
{
    startDesktopTool(TextEditorPrograms, QStringLiteral("没有找到文本编辑器程序。请安装以下程序之一："));
}

void TMainForm::AdvGlowButton18Click()
{
    // Gets the title from the shared site, and so shows the one that ReadMainConfig took from the
    // configuration.
    TFormAbout dialog(m_context.programFolder, m_share.site.title(), this);
    m_context.runDialog(dialog);
}

void TMainForm::AdvGlowButton19Click()
{
    openCommand(WebCommand::Help);
}

void TMainForm::AdvGlowButton20Click()
{
    openCommand(WebCommand::Website);
}

} // namespace morlix
