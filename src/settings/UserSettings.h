#pragma once

#include "common/IniFile.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>

namespace morlix {

class TokenKeyTable;

// A keyboard shortcut as the settings file and the main window know it: the virtual-key code in the
// low byte and the modifier flags above it; 0 means no shortcut.
using ShortCut = quint16;

namespace shortcut {
constexpr ShortCut Shift = 0x2000;
constexpr ShortCut Ctrl = 0x4000;
constexpr ShortCut Alt = 0x8000;
constexpr ShortCut F1 = 112;
constexpr ShortCut F12 = 123;
constexpr ShortCut fKey(int n)
{
    return static_cast<ShortCut>(F1 + n - 1);
}
} // namespace shortcut

// "F1".."F12", letters and digits, with "Shift+", "Ctrl+" and "Alt+" in front; a text that names no
// key gives 0. Letter case does not matter.
ShortCut shortCutFromText(QStringView text);
// The text form written to the file; empty for 0.
QString shortCutToText(ShortCut value);
// The option dialog takes no shortcut or one of F1 to F12 without modifiers.
bool isAcceptedHotKey(ShortCut value);

struct HotKeys
{
    ShortCut buy = shortcut::fKey(2);
    ShortCut sale = shortcut::fKey(3);
    ShortCut unlist = shortcut::fKey(8);
    ShortCut userInfo = shortcut::fKey(4);
    ShortCut todayEntrust = shortcut::fKey(7);
    ShortCut todayDeal = shortcut::fKey(6);

    friend bool operator==(const HotKeys&, const HotKeys&) = default;
};

// What the option dialog edits and the rest of the program reads from the shared state.
struct ProgramOptions
{
    QString tradeProgramPath;
    QString quoteProgramPath;
    bool confirmOrders = true;
    HotKeys hotKeys;
    bool needSound = true;
    QString soundFile;

    friend bool operator==(const ProgramOptions&, const ProgramOptions&) = default;
};

// Tracking link timing, in milliseconds. The file gives the interval in seconds
// ("heartbeatinterval") and the timeout as a number of missed intervals ("noheartbeattimes"); each is
// clamped to its limits below, so a damaged or hand-edited file can neither overflow the
// millisecond figures nor make the link beat without pause.
struct TrackTiming
{
    static constexpr int MinHeartbeatSeconds = 1;
    static constexpr int MaxHeartbeatSeconds = 3600;
    static constexpr int MinMissedHeartbeats = 1;
    static constexpr int MaxMissedHeartbeats = 100;

    int heartbeatIntervalMs = 60000;
    int noHeartbeatTimeoutMs = 180000;

    friend bool operator==(const TrackTiming&, const TrackTiming&) = default;
};

// The login window's own fields.
struct LoginFields
{
    QStringList knownUserNames;
    QString userName;
    bool keepPassword = false;
    // Empty unless the password is remembered and its token could be read.
    QString password;
    int serverIndex = 0;
    int flashHQIndex = 0;
};

struct UserSettingsValues
{
    LoginFields login;
    ProgramOptions options;
    TrackTiming timing;
};

// The sound played when no sound file is set: "Sounds/msg.wav" in the program folder.
QString defaultSoundFile(const QString& programFolder);

// Reads every value of the user settings file, with the defaults for what is missing. A remembered
// password whose token cannot be read leaves the password empty.
UserSettingsValues readUserSettings(const IniFile& file, const TokenKeyTable& keys,
                                    const QString& programFolder);

// The login fields after a successful login reply: server position, user name, the remember box,
// the password token (removed when the box is off) and the name in the list of known users.
[[nodiscard]] Status writeLoginFields(IniFile& file, const TokenKeyTable& keys, int serverIndex,
                                      const QString& userName, bool keepPassword, const QString& password);

void writeProgramOptions(IniFile& file, const ProgramOptions& options);

// The three server positions of the server dialog; -1 stands for nothing selected.
struct ServerPositions
{
    int server = 0;
    int hq = 0;
    int flashHQ = 0;
};
ServerPositions readServerPositions(const IniFile& file);
void writeServerPositions(IniFile& file, const ServerPositions& positions);

// Loads the user settings file; a missing file is an empty one that saves to `path`.
Result<IniFile> loadUserSettingsFile(const QString& path);
// Saves the file, readable and writable by its owner only: it holds the remembered-password token, so
// an existing file that others could read is tightened too.
[[nodiscard]] Status saveUserSettingsFile(const IniFile& file);

} // namespace morlix
