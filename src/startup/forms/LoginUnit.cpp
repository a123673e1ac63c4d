/*
 * Runs the sign-in from building the window to the accepted dialog. The constructor creates the
 * controls, then loads the server lists and user settings and starts the background jobs and
 * companion programs. StartLogin posts the login request, OnLoginDone turns its reply into the
 * account key and profile and asks for the contest data, and OnProfileDone closes the window.
 * m_state guards this chain: a reply that arrives in another state is ignored, and a failed
 * request returns to Idle for a new try. What the window learns goes into the shared state, which
 * outlives it.
 */
#include "startup/forms/LoginUnit.h"

#include "common/BackgroundJob.h"
#include "common/GbkCodec.h"
#include "common/Platform.h"
#include "common/WebAddress.h"
#include "common/WorkerThreads.h"
#include "marketdata/CodeListFiles.h"
#include "marketdata/GetCodeThreadUnit.h"
#include "marketdata/StockSearchUnit.h"
#include "protocol/TokenCipher.h"
#include "service/ServiceClient.h"
#include "settings/UserSettings.h"
#include "startup/GlobalShare.h"
#include "startup/StartupSequence.h"
#include "startup/forms/CircularProgress.h"
#include "startup/forms/WindowDrag.h"
#include "webcontent/GetOnlineCountThreadUnit.h"
#include "webcontent/PMDThreadUnit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <filesystem>
#include <system_error>

namespace morlix {

namespace {

constexpr int ClientWidth = 575;
constexpr int ClientHeight = 403;
const QString PromptCaption = QStringLiteral("提示信息");
const QString QuoteWindowClass = QStringLiteral("TMorlixeFlashHQ");
const QString QuoteWindowCaption = QStringLiteral("MorlixeFlashHQ");

QLabel* plainLabel(const QString& text, QWidget* parent, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
    label->move(left, top);
    return label;
}

// The "#" target is a dummy that makes the text a link and so lets linkActivated fire; the real
// address is looked up at the click. The text is escaped because the label is parsed as rich text.
QLabel* linkLabel(const QString& text, QWidget* parent, int left, int top)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"#\" style=\"color:#0000ff; text-decoration:underline\">") +
                   text.toHtmlEscaped() + QStringLiteral("</a>"));
    label->setCursor(Qt::PointingHandCursor);
    label->adjustSize();
    label->move(left, top);
    return label;
}

QPushButton* button(const QString& text, QWidget* parent, int top)
{
    auto* b = new QPushButton(text, parent);
    b->setGeometry(458, top, 92, 24);
    // Buttons in a dialog are auto-default, so Return in the password box would press one of them
    // in addition to the box's own returnPressed.
    b->setAutoDefault(false);
    return b;
}

// The value of "name=value" in a list of such lines; names match without regard to case.
QString listedValue(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        // Splitting at the first equals sign keeps later ones in the value: "download = x?a=1"
        // gives "x?a=1". Lines without one are skipped, the first match wins, and no match gives
        // an empty text.
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

// Copies `source` over `target` through a copy beside the target and a rename, so a failed copy
// leaves the old target whole.
Status replaceFile(const QString& source, const QString& target)
{
    const QString staged = target + QStringLiteral(".new");
    // QFile::copy refuses to overwrite, so a staged copy left by an interrupted run would block
    // each later attempt.
    QFile::remove(staged);
    bool replaced = QFile::copy(source, staged);
    if (replaced) {
        std::error_code error;
        // This rename replaces an existing target, which QFile::rename would refuse. The
        // error_code form reports a failure as a value and does not throw.
        std::filesystem::rename(QFile::encodeName(staged).toStdString(),
                                QFile::encodeName(target).toStdString(), error);
        replaced = !error;
    }
    if (replaced)
        return Status::success();
    QFile::remove(staged);
    return Status::failure(QStringLiteral("无法复制 ") + source + QStringLiteral(" 到 ") + target);
}

} // namespace

// The values are taken by place, so their order must follow the members of LoginShare.
LoginShare LoginShare::from(GlobalShare& share)
{
    return {share.session(), share.site(), share.options(), share.timing(), share.stockDirectory()};
}

// picturePath() is evaluated on this thread when the lambda is made and reads m_paths, so m_paths
// must stay declared before m_picture in the class. The worker has its own copy of the path and
// produces a QImage, because a QPixmap belongs to the user-interface thread.
TFormLogin::TFormLogin(const Platform& platform, ServiceClient& service, LoginShare share,
                       ProgramFolders paths, WorkerThreads* workers, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_platform(platform), m_service(service),
      m_share(share), m_paths(std::move(paths)), m_workers(workers),
      // Decoding the picture needs no window, so it runs on another core while the controls are built
      // (their first texts load the fonts) and is waited for where the picture is shown.
      m_picture(std::async(std::launch::async, [path = picturePath()] { return QImage(path); }))
{
    setWindowTitle(QStringLiteral("登录窗口"));
    buildControls();
    FormCreate();
}

TFormLogin::~TFormLogin() = default;

void TFormLogin::buildControls()
{
    setAutoFillBackground(true);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, Qt::white);
    setPalette(windowPalette);

    // Created before the other controls, since later siblings are stacked above earlier ones;
    // created last, the picture would cover them.
    ImageBackGround = new QLabel(this);
    ImageBackGround->setGeometry(0, 0, ClientWidth, ClientHeight);
    ImageBackGround->setScaledContents(true);
    new WindowDrag(ImageBackGround);

    plainLabel(QStringLiteral("服务器："), this, 238, 239);
    plainLabel(QStringLiteral("用户名："), this, 238, 270);
    plainLabel(QStringLiteral("密码："), this, 238, 298);

    cbbServer = new QComboBox(this);
    cbbServer->setGeometry(286, 237, 155, 20);
    connect(cbbServer, &QComboBox::currentTextChanged, cbbServer, &QComboBox::setToolTip);
    cbbUserName = new QComboBox(this);
    cbbUserName->setEditable(true);
    // A typed name is not added to the list on Return; the list holds what LoadUserSettings put
    // there.
    cbbUserName->setInsertPolicy(QComboBox::NoInsert);
    cbbUserName->setGeometry(286, 267, 155, 20);
    // In an editable box the keys go to the inner line edit, so the filter is installed there and
    // not on the box.
    cbbUserName->lineEdit()->installEventFilter(this);
    EditPassword = new QLineEdit(this);
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    EditPassword->setGeometry(286, 295, 155, 20);
    // Return signs in to the free contest, like btnLogin; the prize contest needs its own button.
    connect(EditPassword, &QLineEdit::returnPressed, this, [this] { StartLogin(false); });

    btnLogin = button(QStringLiteral("登录免费比赛"), this, 237);
    btnLoginVip = button(QStringLiteral("登录有奖比赛"), this, 265);
    QPalette red = btnLoginVip->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    btnLoginVip->setPalette(red);
    btnCancel = button(QStringLiteral("取消"), this, 293);
    connect(btnLogin, &QPushButton::clicked, this, [this] { StartLogin(false); });
    connect(btnLoginVip, &QPushButton::clicked, this, [this] { StartLogin(true); });
    connect(btnCancel, &QPushButton::clicked, this, &TFormLogin::btnCancelClick);

    cbKeepPassword = new QCheckBox(QStringLiteral("记住密码"), this);
    cbKeepPassword->adjustSize();
    cbKeepPassword->move(238, 337);

    lbForgotPassword = linkLabel(QStringLiteral("取回密码"), this, 368, 338);
    lbRegister = linkLabel(QStringLiteral("免费注册"), this, 431, 338);
    lbDownload = linkLabel(QStringLiteral("下载新版本"), this, 490, 338);
    connect(lbForgotPassword, &QLabel::linkActivated, this, &TFormLogin::lbForgotPasswordClick);
    connect(lbRegister, &QLabel::linkActivated, this, &TFormLogin::lbRegisterClick);
    connect(lbDownload, &QLabel::linkActivated, this, &TFormLogin::lbDownloadClick);

    lbVersion = plainLabel({}, this, 402, 379);

    Progress = new CircularProgress(this);
    Progress->setGeometry(531, 372, 28, 28);
    // Needs both login buttons and Progress, so it cannot move above their creation.
    setState(LoginState::Idle);

    const QList<QWidget*> tabOrder{cbbServer, cbbUserName, EditPassword, cbKeepPassword,
                                   btnLogin,  btnLoginVip, btnCancel};
    // setTabOrder links two widgets at a time, hence the loop over neighbouring pairs starting at
    // 1.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    EditPassword->setFocus();
}

void TFormLogin::FormCreate()
{
    setFixedSize(ClientWidth, ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A failed setUp does not close the window. It stays open with what was loaded before the
    // failing step, and without a server StartLogin stops at NoServer.
    if (Status ready = setUp(); !ready)
        showStandardError(ready.error());
}

// The steps depend on their order: both server lists must exist before LoadUserSettings applies
// the stored positions to them, and startExternalPrograms needs the quote address found there. The
// first failure that is returned skips all later steps.
Status TFormLogin::setUp()
{
    // The temp folder only receives the updater's downloads; signing in does not need it.
    if (!QDir().mkpath(m_paths.temp))
        qWarning("Cannot create the folder %s; the updater will have nowhere to download",
                 qPrintable(m_paths.temp));

    // Waits for the decoding if it is still running. A future gives its value once, so this must
    // remain the single call.
    QImage picture = m_picture.get();
    if (picture.isNull())
        return Status::failure(QStringLiteral("无法读取图片 ") + picturePath());
    ImageBackGround->setPixmap(QPixmap::fromImage(std::move(picture)));
    lbVersion->setText(versionText());
    lbVersion->adjustSize();

    Result<std::unique_ptr<TMorlixServers>> servers =
        TMorlixServers::Create(m_paths.configIni, QStringLiteral("server"));
    if (!servers)
        return Status::failure(servers.error());
    m_share.session.setServers(std::move(servers).value());
    // Entries are added in list order, so a position in the box is also an index into the server
    // list. StartLogin and onlineCount rely on this.
    const TMorlixServers& list = *m_share.session.servers();
    for (int i = 0; i < list.Count(); ++i) {
        cbbServer->addItem(list.GetServer(i)->Name);
        startOnlineCount(i, list.GetServer(i)->Ip);
    }
    // The fallback for a stored position that LoadUserSettings finds out of range.
    if (cbbServer->count() > 0)
        cbbServer->setCurrentIndex(0);

    Result<std::unique_ptr<TMorlixServers>> flashHQ =
        TMorlixServers::Create(m_paths.configIni, QStringLiteral("FlashHQ"));
    if (!flashHQ)
        return Status::failure(flashHQ.error());
    m_flashHQServers = std::move(flashHQ).value();

    if (Status loaded = LoadUserSettings(); !loaded)
        return loaded;

    startCodeList();
    startNotice();
    return startExternalPrograms();
}

QString TFormLogin::picturePath() const
{
    return QDir(m_paths.pictures).filePath(QStringLiteral("login.jpg"));
}

Status TFormLogin::LoadUserSettings()
{
    Result<IniFile> file = loadUserSettingsFile(m_paths.userSettings);
    if (!file)
        return Status::failure(file.error());
    const UserSettingsValues v =
        readUserSettings(file.value(), m_share.session.tokenKeys(), m_paths.pictures);

    cbbUserName->clear();
    cbbUserName->addItems(v.login.knownUserNames);
    // Set after the items, because filling an empty box selects its first entry and would
    // overwrite the name.
    cbbUserName->setEditText(v.login.userName);
    cbKeepPassword->setChecked(v.login.keepPassword);
    EditPassword->setText(v.login.password);
    if (v.login.serverIndex >= 0 && v.login.serverIndex < cbbServer->count())
        cbbServer->setCurrentIndex(v.login.serverIndex);
    // A stored position without a server leaves the address as it was; while it is empty, the
    // quote program is started without an argument.
    if (const TMorlixServerRec* flashHQ = m_flashHQServers->GetServer(v.login.flashHQIndex))
        m_flashHQAddress = flashHQ->Ip;
    // Replaces the shared options as a whole, including the default sound file that GlobalShare
    // set at construction.
    m_share.options = v.options;
    m_share.timing = v.timing;
    return Status::success();
}

// Without worker threads no count is fetched and the entry keeps its plain name. The position
// travels with the job because the counts may arrive in any order and must find their entry again.
// The result is connected before the job starts, so that it cannot be missed.
void TFormLogin::startOnlineCount(int position, const QString& serverIp)
{
    if (!m_workers)
        return;
    auto job = std::make_unique<TOnlineCountThread>(serverIp, position);
    // The window as context: a count that arrives after it is gone is dropped.
    BackgroundJob::deliverTo(job.get(), &TOnlineCountThread::WM_ONLINE_COUNT, this, &TFormLogin::onlineCount);
    m_workers->start(std::move(job));
}

void TFormLogin::startCodeList()
{
    const QString cachePath = QDir(m_paths.data).filePath(QStringLiteral("Code.xml"));
    // Without a cache (the first start) the directory stays empty until the download completes.
    if (QFileInfo::exists(cachePath)) {
        // A bad cache is logged and not returned as a failure, since the download started below
        // delivers the list anew.
        if (const Status loaded = loadCodeListCache(cachePath, m_share.stockDirectory); !loaded)
            qWarning("The code list cache was not loaded: %s", qUtf8Printable(loaded.error()));
    }
    if (!m_workers)
        return;
    TGetCodeThread::Paths paths = TGetCodeThread::AddressesFrom(m_share.site.urls());
    paths.configPath = m_paths.configIni;
    paths.cachePath = cachePath;
    auto job = std::make_unique<TGetCodeThread>(std::move(paths));
    // The list usually arrives after this window has closed: the job owner, which lives as long as
    // the shared state, is the context that swaps it in.
    TStockSearch* directory = &m_share.stockDirectory;
    // The handler captures the directory's address and not this window, which may be gone by then.
    // setItems receives the complete new list.
    BackgroundJob::deliverTo(job.get(), &TGetCodeThread::CodeListReady, m_workers,
                             [directory](const QList<QByteArray>& entries) { directory->setItems(entries); });
    m_workers->start(std::move(job));
}

void TFormLogin::startNotice()
{
    if (!m_workers)
        return;
    auto job = std::make_unique<TPMDThread>(TPMDThread::NoticeAddress(m_share.site.urls()));
    // The notice may come after this window has closed; the job owner lives as long as the shared
    // state, so it is the context that delivers the lines.
    ContestSite* site = &m_share.site;
    BackgroundJob::deliverTo(job.get(), &TPMDThread::NoticeReady, m_workers,
                             [site](const QStringList& lines) { site->setNoticeLines(lines); });
    m_workers->start(std::move(job));
}

// Starts the quote program and then the updater, both hidden and each only if its file exists. A
// downloaded updater is put in place before it is started, because Windows does not let the file
// of a running program be replaced.
Status TFormLogin::startExternalPrograms()
{
    const QDir folder(m_paths.data);
    const QString quoteProgram = folder.filePath(QStringLiteral("HQ.exe"));
    if (QFileInfo::exists(quoteProgram)) {
        // An empty address gives an empty list, not a list holding one empty argument.
        const QStringList arguments =
            m_flashHQAddress.isEmpty() ? QStringList() : QStringList{m_flashHQAddress};
        m_platform.programs.start(quoteProgram, arguments, WindowShow::Hidden);
    }

    const QString updater = folder.filePath(QStringLiteral("update.exe"));
    const QString newUpdater = QDir(m_paths.temp).filePath(QStringLiteral("update.exe"));
    if (QFileInfo::exists(newUpdater)) {
        // When the replacement fails, the method ends here and the old updater is not started.
        if (Status replaced = replaceFile(newUpdater, updater); !replaced)
            return replaced;
    }
    if (QFileInfo::exists(updater))
        m_platform.programs.start(updater, {}, WindowShow::Hidden);
    return Status::success();
}

// Checks the input, fixes server and user id in the session, encrypts the password and posts the
// request. Up to the change to LoggingIn each return leaves the state at Idle, so the user can
// correct the input and try again.
void TFormLogin::StartLogin(bool prize)
{
    // The disabled buttons are not enough: Return in the password box also leads here while a
    // request is outstanding.
    if (!canStartLogin(m_state))
        return;
    const LoginInputCheck check =
        checkLoginInput(cbbServer->currentIndex() >= 0, cbbUserName->currentText(), EditPassword->text());
    if (check != LoginInputCheck::Ok) {
        m_platform.messages.show(loginInputMessage(check), PromptCaption, MessageIcon::Error);
        switch (check) {
        case LoginInputCheck::NoServer:
            cbbServer->setFocus();
            break;
        case LoginInputCheck::NoUserName:
            cbbUserName->setFocus();
            break;
        // Ok was excluded above, so NoPassword is what remains.
        default:
            EditPassword->setFocus();
            break;
        }
        return;
    }

    SessionState& session = m_share.session;
    // The check above ensured a selected entry, and the box mirrors the server list, so the index
    // is valid. The record is copied because the box stays usable while the reply is awaited, and
    // OnLoginDone must use the server the request was made for.
    m_selectedServer = *session.servers()->GetServer(cbbServer->currentIndex());
    // A prize login goes to the prize server's address, while the web id sent below is still that
    // of the selected server.
    session.chooseServer(prize ? session.servers()->Vip().Ip : m_selectedServer->Ip);
    // Puts the typed name back: an attempt that failed while loading the profile has left the
    // account key here.
    session.setUserId(cbbUserName->currentText());

    Result<QByteArray> passToken = EncryptToken(session.tokenKeys(), toGbk(EditPassword->text()));
    if (!passToken) {
        m_platform.messages.show(passToken.error(), PromptCaption, MessageIcon::Error);
        return;
    }
    const FormFields fields = loginRequestFields(session.userId(), QString::fromLatin1(passToken.value()),
                                                 m_selectedServer->Id, prize);
    // Set before posting, so that a reply finds LoggingIn however early it comes; OnLoginDone
    // ignores it in any other state.
    setState(LoginState::LoggingIn);
    m_service.PostServiceRequest({m_platform.clock, session.tokenKeys(), session.userId()},
                                 session.serviceUrl() + QStringLiteral("login.dll"), fields, this,
                                 [this](const ServiceReply& reply) { OnLoginDone(reply); });
}

void TFormLogin::OnLoginDone(const ServiceReply& reply)
{
    // Drops a reply that arrives after the user has cancelled.
    if (m_state != LoginState::LoggingIn)
        return;
    const RequestCheck check = CheckRequestDone(reply);
    if (!check.ok) {
        failTo(check.message, false);
        return;
    }
    const LoginReply login = splitLoginReply(StreamToText(reply));
    if (login.kind != LoginReply::Kind::Success) {
        failTo(login.text, login.kind == LoginReply::Kind::Refused);
        return;
    }
    // Parsed into a copy, so a reply that cannot be read leaves the profile and the settings alone.
    TUserInfo profile = m_share.session.profile();
    if (Status parsed = profile.ParseLoginReply(login.text); !parsed) {
        failTo(QStringLiteral("服务器返回的登录信息无法识别，请重新尝试本次操作!\r\n") + parsed.error(),
               true);
        return;
    }
    // The reply does not carry the server, so its id comes from the copy made in StartLogin.
    profile.ServerId = m_selectedServer->Id;
    // Must precede RequestProfile, which uses the session's user id both to sign the request and
    // as its "userid" field.
    m_share.session.setUserId(accountKey(profile.CurrentGameId, profile.DigitalId));
    m_share.session.setProfile(std::move(profile));
    // Saved after the login was accepted, so a refused name or password is not stored. A failure
    // to save is shown, but the sign-in goes on.
    SaveUserSettings();
    RequestProfile();
}

void TFormLogin::RequestProfile()
{
    setState(LoginState::LoadingProfile);
    const SessionState& session = m_share.session;
    m_service.PostServiceRequest({m_platform.clock, session.tokenKeys(), session.userId()},
                                 session.serviceUrl() + QStringLiteral("userinfo.dll"),
                                 profileRequestFields(session.userId()), this,
                                 [this](const ServiceReply& reply) { OnProfileDone(reply); });
}

void TFormLogin::OnProfileDone(const ServiceReply& reply)
{
    if (m_state != LoginState::LoadingProfile)
        return;
    const RequestCheck check = CheckRequestDone(reply);
    QString error = check.message;
    if (check.ok) {
        QString text = StreamToText(reply);
        // Splits the status off `text` itself: on success the payload is left in it, otherwise the
        // message to show.
        if (SplitReplyStatus(text)) {
            // A copy of the current profile, so the identity from the login reply is kept while
            // contest data, funds and holdings are added.
            TUserInfo profile = m_share.session.profile();
            profile.ParseProfileReply(text);
            m_share.session.setProfile(std::move(profile));
        } else
            error = text;
    }
    if (!error.isEmpty()) {
        failTo(error, true);
        return;
    }
    setState(LoginState::Done);
    accept();
}

void TFormLogin::SaveUserSettings()
{
    // Loaded again so that the login fields are put into the file's present contents.
    Result<IniFile> file = loadUserSettingsFile(m_paths.userSettings);
    if (!file) {
        showStandardError(file.error());
        return;
    }
    IniFile settings = std::move(file).value();
    const Status written =
        writeLoginFields(settings, m_share.session.tokenKeys(), cbbServer->currentIndex(),
                         cbbUserName->currentText(), cbKeepPassword->isChecked(), EditPassword->text());
    // The file is saved even if writing the fields reported an error. At most one message appears,
    // and the write error comes before the save error.
    const Status saved = saveUserSettingsFile(settings);
    if (!written)
        showStandardError(written.error());
    else if (!saved)
        showStandardError(saved.error());
}

void TFormLogin::failTo(const QString& text, bool errorIcon)
{
    // Back to Idle before the message is shown, so the ring is already hidden and the buttons are
    // enabled when it appears.
    setState(LoginState::Idle);
    m_platform.messages.show(text, PromptCaption, errorIcon ? MessageIcon::Error : MessageIcon::Information);
}

// The methods here change m_state through this one, which keeps the buttons and the ring in step
// with it. The ring turns only when visible and enabled, so both are set together.
void TFormLogin::setState(LoginState state)
{
    m_state = state;
    const LoginStateView view = loginStateView(state);
    btnLogin->setEnabled(view.buttonsEnabled);
    btnLoginVip->setEnabled(view.buttonsEnabled);
    Progress->setVisible(view.progressVisible);
    Progress->setEnabled(view.progressVisible);
}

// The quote program was started by this window, so giving up the sign-in asks its window to close
// too. Cancelled is set before the dialog closes, which makes a reply still under way be ignored.
void TFormLogin::btnCancelClick()
{
    const std::optional<quintptr> quoteWindow =
        m_platform.windows.findWindow(QuoteWindowClass, QuoteWindowCaption);
    if (quoteWindow)
        m_platform.windows.postClose(QuoteWindowClass, QuoteWindowCaption);
    setState(LoginState::Cancelled);
    reject();
}

void TFormLogin::lbDownloadClick()
{
    openListedUrl(QStringLiteral("download"));
}

void TFormLogin::lbForgotPasswordClick()
{
    openListedUrl(QStringLiteral("password"));
}

void TFormLogin::lbRegisterClick()
{
    openListedUrl(QStringLiteral("register"));
}

void TFormLogin::openListedUrl(const QString& name)
{
    // A name that is not listed gives an empty text. When isWebAddress rejects the address, the
    // click does nothing.
    const QString address = listedValue(m_share.site.urls(), name);
    if (isWebAddress(address))
        m_platform.urls.openUrl(address);
}

// Counts of zero or below leave the entry as it is. The position is checked against both the list
// and the box, because both are indexed with it.
void TFormLogin::onlineCount(int position, int count)
{
    const TMorlixServers* servers = m_share.session.servers();
    if (count <= 0 || !servers || position < 0 || position >= servers->Count() ||
        position >= cbbServer->count())
        return;
    // Built from the stored name and not from the entry's text, so a repeated count replaces the
    // earlier one and is not appended to it.
    cbbServer->setItemText(position, onlineCountCaption(servers->GetServer(position)->Name, count));
    // The box is narrow; its list opens wide enough to show each count whole.
    cbbServer->view()->setMinimumWidth(cbbServer->view()->sizeHintForColumn(0) +
                                       2 * cbbServer->view()->frameWidth());
    cbbServer->setToolTip(cbbServer->currentText());
}

void TFormLogin::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Esc with reject() alone, leaving the quote program running and the
    // state unchanged.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormLogin::eventFilter(QObject* watched, QEvent* event)
{
    // Return or the keypad's Enter in the name box moves on to the password. The key is consumed,
    // so the dialog does not act on it as well.
    if (watched == cbbUserName->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditPassword->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// For set-up and settings errors, titled with the application's name; messages about the sign-in
// itself carry PromptCaption.
void TFormLogin::showStandardError(const QString& text)
{
    m_platform.messages.show(text, QCoreApplication::applicationName(), MessageIcon::Error);
}

} // namespace morlix
