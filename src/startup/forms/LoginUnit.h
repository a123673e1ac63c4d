#pragma once

#include "common/Platform.h"
#include "common/ProgramFolders.h"
#include "settings/MorlixServers.h"
#include "settings/UserSettings.h"
#include "startup/LoginFlow.h"

#include <QDialog>
#include <QImage>

#include <future>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morlix {

class CircularProgress;
class ContestSite;
class GlobalShare;
class ServiceClient;
class SessionState;
class TStockSearch;
class WorkerThreads;
struct ServiceReply;

// The parts of the shared state that signing in fills.
struct LoginShare
{
    static LoginShare from(GlobalShare& share);

    // The server list, the chosen server, the account and its profile; the token keys are read.
    SessionState& session;
    // The [URL] addresses are read; the notice job's lines are written, also after the window closed.
    ContestSite& site;
    // From the user's settings file.
    ProgramOptions& options;
    TrackTiming& timing;
    // Loaded from the cache file and replaced by the code list job.
    TStockSearch& stockDirectory;
};

// The first window: chooses the server, signs in to the free or the prize contest and loads the
// profile; closes with Accepted after a complete sign-in and Rejected when cancelled. While it opens
// it starts the client's background work: online counts, the notice, the external quote program and
// the updater.
class TFormLogin final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormLogin)

public:
    // `service` carries the sign-in requests; `workers` runs the background jobs, which outlive this
    // window (null starts none).
    TFormLogin(const Platform& platform, ServiceClient& service, LoginShare share, ProgramFolders paths,
               WorkerThreads* workers, QWidget* parent = nullptr);
    ~TFormLogin() override;

    QLabel* ImageBackGround;
    QComboBox* cbbServer;
    QComboBox* cbbUserName;
    QLineEdit* EditPassword;
    QCheckBox* cbKeepPassword;
    QPushButton* btnLogin;
    QPushButton* btnLoginVip;
    QPushButton* btnCancel;
    QLabel* lbForgotPassword;
    QLabel* lbRegister;
    QLabel* lbDownload;
    QLabel* lbVersion;
    CircularProgress* Progress;

    LoginState state() const { return m_state; }
    const QString& FlashHQAddress() const { return m_flashHQAddress; }

    void StartLogin(bool prize);
    void btnCancelClick();
    void lbDownloadClick();
    void lbForgotPasswordClick();
    void lbRegisterClick();
    // An online count from the thread of the server at `position`.
    void onlineCount(int position, int count);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void FormCreate();
    [[nodiscard]] Status setUp();
    QString picturePath() const;
    [[nodiscard]] Status LoadUserSettings();
    [[nodiscard]] Status startExternalPrograms();
    void startOnlineCount(int position, const QString& serverIp);
    void startCodeList();
    void startNotice();
    void OnLoginDone(const ServiceReply& reply);
    void RequestProfile();
    void OnProfileDone(const ServiceReply& reply);
    void SaveUserSettings();
    void failTo(const QString& text, bool errorIcon);
    void setState(LoginState state);
    void openListedUrl(const QString& name);
    void showStandardError(const QString& text);

    Platform m_platform;
    ServiceClient& m_service;
    LoginShare m_share;
    ProgramFolders m_paths;
    WorkerThreads* m_workers;
    std::optional<TMorlixServerRec> m_selectedServer;
    std::unique_ptr<TMorlixServers> m_flashHQServers;
    QString m_flashHQAddress;
    LoginState m_state = LoginState::Idle;
    std::future<QImage> m_picture;
};

} // namespace morlix
