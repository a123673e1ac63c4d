/*
 * Translates between the user settings file and the program's structs, and between shortcut codes
 * and their text. Reading fills a UserSettingsValues in one pass, with defaults and clamped
 * timing; writing is split into login fields, program options and server positions. The write
 * functions change only the IniFile object handed to them, so a caller loads the file, writes its
 * part and then saves. Keys that a writer does not name keep their values.
 */
#include "settings/UserSettings.h"

#include "common/GbkCodec.h"
#include "protocol/TokenCipher.h"

#include <QDir>

#include <algorithm>
#include <array>

namespace morlix {

namespace {

const QString User = QStringLiteral("User");
const QString ShortCutSection = QStringLiteral("ShortCut");
const QString Track = QStringLiteral("Track");
const QString OtherUsers = QStringLiteral("OtherUsers");

struct Modifier
{
    QLatin1StringView prefix;
    ShortCut flag;
};
// The table order is the order shortCutToText writes: all three flags with F2 give
// "Shift+Ctrl+Alt+F2".
constexpr std::array<Modifier, 3> Modifiers{{
    {QLatin1StringView("Shift+"), shortcut::Shift},
    {QLatin1StringView("Ctrl+"), shortcut::Ctrl},
    {QLatin1StringView("Alt+"), shortcut::Alt},
}};

ShortCut keyFromName(QStringView name)
{
    // A letter or digit is its own code once in upper case: "b" gives 66.
    if (name.size() == 1) {
        const QChar c = name.at(0).toUpper();
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return static_cast<ShortCut>(c.unicode());
        return 0;
    }
    if (name.size() >= 2 && name.size() <= 3 && name.at(0).toUpper() == u'F') {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        // F12 gives 112 + 12 - 1 = 123. F13 is out of range, and "F05" is refused for its leading
        // zero.
        if (ok && n >= 1 && n <= 12 && name.at(1) != u'0')
            return shortcut::fKey(n);
    }
    return 0;
}

// Ties a key of the ShortCut section to its HotKeys field. Reader and writer both loop over the
// table, so a new shortcut needs an entry here and a field in HotKeys.
struct HotKeyEntry
{
    const char* key;
    ShortCut HotKeys::*field;
};
constexpr std::array<HotKeyEntry, 6> HotKeyEntries{{
    {"Buy", &HotKeys::buy},
    {"Sale", &HotKeys::sale},
    {"Unlist", &HotKeys::unlist},
    {"UserInfo", &HotKeys::userInfo},
    {"TodayEntrust", &HotKeys::todayEntrust},
    {"TodayDeal", &HotKeys::todayDeal},
}};

// Gives an empty password both when no token is stored and when it cannot be decrypted, so a bad
// token does not stop the other settings from loading. The decrypted bytes are GBK, as
// writeLoginFields encoded them.
QString readRememberedPassword(const IniFile& file, const TokenKeyTable& keys)
{
    const QByteArray token = file.readBytes(User, QStringLiteral("Pass"), {});
    if (token.isEmpty())
        return {};
    Result<QByteArray> plain = DecryptToken(keys, token);
    if (!plain)
        return {};
    return fromGbk(plain.value()).trimmed();
}

} // namespace

ShortCut shortCutFromText(QStringView text)
{
    ShortCut flags = 0;
    QStringView rest = text.trimmed();
    // Goes round until a pass finds no prefix, so the modifiers may come in any order:
    // "Ctrl+Shift+F5" takes Ctrl in the first pass and Shift in the second, giving 0x4000 | 0x2000
    // | 116.
    for (bool found = true; found;) {
        found = false;
        for (const Modifier& m : Modifiers) {
            if (rest.startsWith(m.prefix, Qt::CaseInsensitive)) {
                flags |= m.flag;
                rest = rest.mid(m.prefix.size());
                found = true;
            }
        }
    }
    const ShortCut key = keyFromName(rest);
    return key == 0 ? 0 : static_cast<ShortCut>(flags | key);
}

QString shortCutToText(ShortCut value)
{
    // The low byte is the key: 0x4071 holds 0x71, that is 113, and becomes "Ctrl+F2". A code
    // without a name here, such as the blank, gives an empty text even with modifiers.
    const ShortCut key = value & 0xFF;
    QString name;
    if (key >= shortcut::F1 && key <= shortcut::F12)
        name = QStringLiteral("F") + QString::number(key - shortcut::F1 + 1);
    else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        name = QChar(key);
    else
        return {};
    QString text;
    for (const Modifier& m : Modifiers) {
        if (value & m.flag)
            text += m.prefix;
    }
    return text + name;
}

bool isAcceptedHotKey(ShortCut value)
{
    // Compares the whole value, so a modifier flag alone puts it above F12.
    return value == 0 || (value >= shortcut::F1 && value <= shortcut::F12);
}

QString defaultSoundFile(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Sounds/msg.wav"));
}

UserSettingsValues readUserSettings(const IniFile& file, const TokenKeyTable& keys,
                                    const QString& programFolder)
{
    UserSettingsValues v;
    LoginFields& login = v.login;
    // The names are the keys of the section; writeLoginFields adds them with empty values.
    login.knownUserNames = file.keys(OtherUsers);
    login.userName = file.readString(User, QStringLiteral("UserID"), {});
    login.keepPassword = file.readBool(User, QStringLiteral("KeepPassword"), false);
    if (login.keepPassword)
        login.password = readRememberedPassword(file, keys);
    login.serverIndex = file.readInteger(User, QStringLiteral("ServerIndex"), 0);
    login.flashHQIndex = file.readInteger(User, QStringLiteral("FlashHQIndex"), 0);

    ProgramOptions& o = v.options;
    o.tradeProgramPath = file.readString(User, QStringLiteral("Exchange"), {});
    o.quoteProgramPath = file.readString(User, QStringLiteral("HQExt"), {});
    o.confirmOrders = file.readBool(User, QStringLiteral("EntrustConfirm"), true);
    const HotKeys defaults;
    for (const HotKeyEntry& e : HotKeyEntries) {
        // A missing key takes the default through the same text form, while a text that names no
        // key gives 0, not the default.
        const QString text =
            file.readString(ShortCutSection, QLatin1StringView(e.key), shortCutToText(defaults.*e.field));
        o.hotKeys.*e.field = shortCutFromText(text);
    }
    o.needSound = file.readBool(Track, QStringLiteral("NeedSound"), true);
    o.soundFile = file.readString(Track, QStringLiteral("SoundFile"), defaultSoundFile(programFolder));

    // Clamped before the multiplication: the largest timeout is 100 * 3600 * 1000 = 360,000,000
    // ms, which fits an int. The defaults give 60,000 and 180,000 ms.
    const int heartbeatSeconds =
        std::clamp(file.readInteger(Track, QStringLiteral("heartbeatinterval"), 60),
                   TrackTiming::MinHeartbeatSeconds, TrackTiming::MaxHeartbeatSeconds);
    const int missedHeartbeats =
        std::clamp(file.readInteger(Track, QStringLiteral("noheartbeattimes"), 3),
                   TrackTiming::MinMissedHeartbeats, TrackTiming::MaxMissedHeartbeats);
    v.timing.heartbeatIntervalMs = heartbeatSeconds * 1000;
    v.timing.noHeartbeatTimeoutMs = missedHeartbeats * v.timing.heartbeatIntervalMs;
    return v;
}

Status writeLoginFields(IniFile& file, const TokenKeyTable& keys, int serverIndex, const QString& userName,
                        bool keepPassword, const QString& password)
{
    file.writeInteger(User, QStringLiteral("ServerIndex"), serverIndex);
    file.writeString(User, QStringLiteral("UserId"), userName);
    file.writeBool(User, QStringLiteral("KeepPassword"), keepPassword);
    Status result = Status::success();
    if (keepPassword) {
        Result<QByteArray> token = EncryptToken(keys, toGbk(password));
        if (token)
            file.writeBytes(User, QStringLiteral("Pass"), token.value());
        else {
            // Without this an older token would stay beside the new user name. The other fields
            // are still written, and the caller gets the error.
            file.deleteKey(User, QStringLiteral("Pass"));
            result = Status::failure(token.error());
        }
    } else {
        // A password the user did not ask us to keep leaves no token behind.
        file.deleteKey(User, QStringLiteral("Pass"));
    }
    file.writeString(OtherUsers, userName, {});
    return result;
}

void writeProgramOptions(IniFile& file, const ProgramOptions& options)
{
    file.writeString(User, QStringLiteral("Exchange"), options.tradeProgramPath);
    file.writeString(User, QStringLiteral("HQExt"), options.quoteProgramPath);
    file.writeBool(User, QStringLiteral("EntrustConfirm"), options.confirmOrders);
    for (const HotKeyEntry& e : HotKeyEntries)
        file.writeString(ShortCutSection, QLatin1StringView(e.key), shortCutToText(options.hotKeys.*e.field));
    file.writeBool(Track, QStringLiteral("NeedSound"), options.needSound);
    file.writeString(Track, QStringLiteral("SoundFile"), options.soundFile);
}

// ServerIndex and FlashHQIndex are the same keys the login fields use, so both readers see one
// stored position.
ServerPositions readServerPositions(const IniFile& file)
{
    return {file.readInteger(User, QStringLiteral("ServerIndex"), 0),
            file.readInteger(User, QStringLiteral("HQIndex"), 0),
            file.readInteger(User, QStringLiteral("FlashHQIndex"), 0)};
}

void writeServerPositions(IniFile& file, const ServerPositions& positions)
{
    file.writeInteger(User, QStringLiteral("ServerIndex"), positions.server);
    file.writeInteger(User, QStringLiteral("HQIndex"), positions.hq);
    file.writeInteger(User, QStringLiteral("FlashHQIndex"), positions.flashHQ);
}

Result<IniFile> loadUserSettingsFile(const QString& path)
{
    return IniFile::load(path);
}

Status saveUserSettingsFile(const IniFile& file)
{
    return file.saveWithPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace morlix
