/*
 * Fills the server list from one config section and looks entries up by position or id. Create
 * runs Load, which reads the file and hands it to LoadFrom, where the entries and the VIP record
 * are refilled. Pointers from the lookups go into the object itself, so another load or Clear may
 * leave them dangling.
 */
#include "settings/MorlixServers.h"

#include "common/IniFile.h"

#include <QFileInfo>

#include <algorithm>

namespace morlix {

namespace {

const int DefaultVipId = 99;

TMorlixServerRec emptyVip()
{
    return TMorlixServerRec{QStringLiteral("VIP服务器"), QString(), DefaultVipId};
}

} // namespace

TMorlixServers::TMorlixServers() : m_vip(emptyVip()) {}

Result<std::unique_ptr<TMorlixServers>> TMorlixServers::Create(const QString& fileName,
                                                               const QString& section)
{
    auto list = std::make_unique<TMorlixServers>();
    const Status loaded = list->Load(fileName, section);
    if (!loaded)
        return Result<std::unique_ptr<TMorlixServers>>::failure(loaded.error());
    return list;
}

Status TMorlixServers::Load(const QString& fileName, const QString& section)
{
    // Tested first because IniFile::load takes a missing file as an empty one, which would pass as
    // an empty list.
    if (!QFileInfo::exists(fileName))
        return Status::failure(QStringLiteral("没有") + fileName + QStringLiteral("文件。"));
    const auto config = IniFile::load(fileName);
    if (!config)
        return Status::failure(config.error());
    LoadFrom(*config, section);
    return Status::success();
}

void TMorlixServers::LoadFrom(const IniFile& config, const QString& section)
{
    Clear();
    // Clamped before the cast to size_t, where a negative count would turn huge; -3 gives 0.
    const int count = std::clamp(config.readInteger(section, QStringLiteral("count"), 0), 0, MaxCount);
    m_items.reserve(static_cast<size_t>(count));
    // Keys count from 1 but positions from 0: GetServer(0) is name1, ip1 and id1.
    for (int n = 1; n <= count; ++n) {
        const QString number = QString::number(n);
        m_items.push_back(TMorlixServerRec{
            config.readString(section, QStringLiteral("name") + number, QString()),
            config.readString(section, QStringLiteral("ip") + number, QString()),
            config.readInteger(section, QStringLiteral("id") + number, 0),
        });
    }
    // Clear leaves the VIP record alone, so it is reset here.
    m_vip = emptyVip();
    m_vip.Ip = config.readString(section, QStringLiteral("vipurl"), QString());
    m_vip.Id = config.readInteger(section, QStringLiteral("vipid"), DefaultVipId);
}

void TMorlixServers::Clear()
{
    m_items.clear();
}

const TMorlixServerRec* TMorlixServers::GetServer(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return &m_items.at(static_cast<size_t>(index));
}

const TMorlixServerRec* TMorlixServers::FindById(int id) const
{
    // VIP wins over a list entry with the same id; without a vipid key that id is 99.
    if (id == m_vip.Id)
        return &m_vip;
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [id](const auto& s) { return s.Id == id; });
    return found == m_items.end() ? nullptr : &*found;
}

QString TMorlixServers::ShortNameById(int id) const
{
    const TMorlixServerRec* server = FindById(id);
    QString name = server ? server->Name : QStringLiteral("未知");
    name.remove(QStringLiteral("禾岚网"));
    name.remove(QStringLiteral("服务器"));
    return name;
}

} // namespace morlix
