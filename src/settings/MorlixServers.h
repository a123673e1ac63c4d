#pragma once

#include "common/ConfigRanges.h"
#include "common/Result.h"

#include <QString>

#include <memory>
#include <vector>

namespace morlix {

class IniFile;

// One server of a config.ini server list.
struct TMorlixServerRec
{
    QString Name;
    QString Ip;
    qint32 Id = 0;
};

// A server list read from one section of config.ini: keys "count", "nameN", "ipN", "idN" for N = 1 to
// count, and the section's prize-contest server from "vipurl" and "vipid". After loading, the list is
// only read, so quote threads may read it alongside the user-interface thread.
class TMorlixServers
{
public:
    // The most entries a section may give; a larger "count" is cut to it, so that a damaged or hostile
    // config.ini cannot make the client allocate and scan without bound.
    static constexpr int MaxCount = ConfigRanges::ServerCount.maximum;

    TMorlixServers();

    // A new list loaded from the section (see Load).
    static Result<std::unique_ptr<TMorlixServers>> Create(const QString& fileName, const QString& section);

    // Fails with "没有" + fileName + "文件。" when the file does not exist (or with the read error
    // when it cannot be read), leaving the list unchanged; otherwise replaces it with the section's.
    Status Load(const QString& fileName, const QString& section);
    // Replaces the list with the section of a file already read. A negative count gives no entries;
    // entries whose keys are missing hold the defaults.
    void LoadFrom(const IniFile& config, const QString& section);
    void Clear();

    int Count() const { return static_cast<int>(m_items.size()); }
    const std::vector<TMorlixServerRec>& Items() const { return m_items; }
    const TMorlixServerRec& Vip() const { return m_vip; }

    // Null when index is below 0 or not below Count().
    const TMorlixServerRec* GetServer(int index) const;
    // Vip when id is Vip's id; otherwise the first entry with that id; otherwise null.
    const TMorlixServerRec* FindById(int id) const;
    // The name found by FindById ("未知" when none) without "禾岚网" and "服务器".
    QString ShortNameById(int id) const;

private:
    std::vector<TMorlixServerRec> m_items;
    TMorlixServerRec m_vip;
};

} // namespace morlix
