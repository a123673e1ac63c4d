/*
 * Checks how a list of servers is read from one section of an INI text and then looked up by
 * position, id or short name. The tests go from text through GBK bytes and IniFile into the list,
 * or from a real file through Create and Load. Keys in the file count from 1 while positions in
 * the list count from 0. The VIP record is kept beside the list: lookups by id can find it, but
 * Count leaves it out.
 */
#include "settings/MorlixServers.h"
#include "common/GbkCodec.h"
#include "common/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// Encodes the text as GBK before parsing, so the Chinese names pass through the same decoding as
// the bytes of a file on disk.
TMorlixServers listFrom(const QString& iniText, const QString& section = QStringLiteral("server"))
{
    TMorlixServers list;
    list.LoadFrom(IniFile::fromBytes(toGbk(iniText)), section);
    return list;
}

// Some values repeat on purpose: id 2 stands on two entries, to show which one a lookup takes, and
// 7 is both the VIP id of the first section and an ordinary id in the second. The second section
// also mixes the case of its keys.
const QString sampleConfig = QStringLiteral(";Morlix client config\n"
                                            "[server]\n"
                                            "count=3\n"
                                            "name1=禾岚网上海服务器\n"
                                            "ip1=http://sh.example/\n"
                                            "id1=1\n"
                                            "name2=禾岚网北京服务器\n"
                                            "ip2=http://bj.example/\n"
                                            "id2=2\n"
                                            "name3=另一个北京\n"
                                            "ip3=http://bj2.example/\n"
                                            "id3=2\n"
                                            "vipurl=http://vip.example/\n"
                                            "vipid=7\n"
                                            "[HQ]\n"
                                            "COUNT=1\n"
                                            "Name1=行情一\n"
                                            "IP1=http://hq.example/\n"
                                            "iD1=7\n");

TEST(MorlixServers, LoadsEntriesInFileOrderAndTheVipRecord)
{
    const TMorlixServers list = listFrom(sampleConfig);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items().at(0).Name, QStringLiteral("禾岚网上海服务器"));
    EXPECT_EQ(list.Items().at(1).Ip, QStringLiteral("http://bj.example/"));
    EXPECT_EQ(list.Items().at(2).Id, 2);
    // The file has no key for this name; it is fixed, and only the address and the id come from
    // the section.
    EXPECT_EQ(list.Vip().Name, QStringLiteral("VIP服务器"));
    EXPECT_EQ(list.Vip().Ip, QStringLiteral("http://vip.example/"));
    EXPECT_EQ(list.Vip().Id, 7);
}

TEST(MorlixServers, KeysAndSectionsIgnoreCase)
{
    const TMorlixServers list = listFrom(sampleConfig, QStringLiteral("hq"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetServer(0)->Name, QStringLiteral("行情一"));
    EXPECT_EQ(list.GetServer(0)->Ip, QStringLiteral("http://hq.example/"));
    EXPECT_EQ(list.GetServer(0)->Id, 7);
    // This section has no "vipid": its Vip keeps 99, so id 7 finds the entry.
    EXPECT_EQ(list.Vip().Id, 99);
    // Pointers are compared, so this proves that the very entry is found and not one with equal
    // values.
    EXPECT_EQ(list.FindById(7), list.GetServer(0));
}

TEST(MorlixServers, LookupsByPositionAndId)
{
    const TMorlixServers list = listFrom(sampleConfig);
    EXPECT_EQ(list.GetServer(-1), nullptr);
    EXPECT_EQ(list.GetServer(list.Count()), nullptr);
    // The pointer leads into the list's own storage, so it must not be kept across a Clear or
    // another load.
    EXPECT_EQ(list.GetServer(2), &list.Items().at(2));
    // Entries 1 and 2 both have id 2, and the first in file order wins.
    EXPECT_EQ(list.FindById(2), &list.Items().at(1));
    // No entry has id 7 here, so the lookup ends at the VIP record.
    EXPECT_EQ(list.FindById(7), &list.Vip());
    EXPECT_EQ(list.FindById(3), nullptr);
}

TEST(MorlixServers, ShortNames)
{
    const TMorlixServers list = listFrom(sampleConfig);
    // The short name is what remains without "禾岚网" and "服务器": "禾岚网上海服务器" gives "上海". An id that is
    // not found gives "未知" instead of an empty text.
    EXPECT_EQ(list.ShortNameById(1), QStringLiteral("上海"));
    EXPECT_EQ(list.ShortNameById(2), QStringLiteral("北京"));
    EXPECT_EQ(list.ShortNameById(7), QStringLiteral("VIP"));
    EXPECT_EQ(list.ShortNameById(42), QStringLiteral("未知"));
    // Both words occur twice, before and after the "A", so every occurrence has to be removed and
    // not just the first.
    const TMorlixServers repeated =
        listFrom(QStringLiteral("[server]\ncount=1\nname1=服务器禾岚网A服务器禾岚网\nid1=5\n"));
    EXPECT_EQ(repeated.ShortNameById(5), QStringLiteral("A"));
}

TEST(MorlixServers, CountEdgeCases)
{
    struct Case
    {
        const char* name;
        const char* ini;
        int count;
    };
    // A count that is negative or not a number becomes 0, and a large one is cut to MaxCount. The
    // list takes its size from this number alone, so the limit keeps a bad file from asking for
    // two billion records.
    const Case cases[] = {
        {"NoSection", "[other]\ncount=3\n", 0},
        {"CountZero", "[server]\ncount=0\nname1=x\n", 0},
        {"Negative", "[server]\ncount=-5\n", 0},
        {"NotANumber", "[server]\ncount=many\n", 0},
        {"AtCap", "[server]\ncount=1000\n", TMorlixServers::MaxCount},
        {"AboveCap", "[server]\ncount=1001\n", TMorlixServers::MaxCount},
        {"Largest32Bit", "[server]\ncount=2147483647\n", TMorlixServers::MaxCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TMorlixServers list = listFrom(QString::fromUtf8(c.ini));
        EXPECT_EQ(list.Count(), c.count);
        EXPECT_EQ(list.Vip().Id, 99);
        EXPECT_TRUE(list.Vip().Ip.isEmpty());
    }
}

TEST(MorlixServers, CountBeyondEntriesGivesDefaultRecords)
{
    // The count decides the size even where keys are missing: positions 0 and 2 get empty records,
    // which keeps "name2" at position 1. The id "abc" is not a number and reads as 0.
    const TMorlixServers list =
        listFrom(QStringLiteral("[server]\ncount=3\nname2=two\nid2=abc\nip2=http://2/\n"));
    ASSERT_EQ(list.Count(), 3);
    for (int i : {0, 2}) {
        EXPECT_TRUE(list.GetServer(i)->Name.isEmpty());
        EXPECT_TRUE(list.GetServer(i)->Ip.isEmpty());
        EXPECT_EQ(list.GetServer(i)->Id, 0);
    }
    EXPECT_EQ(list.GetServer(1)->Name, QStringLiteral("two"));
    EXPECT_EQ(list.GetServer(1)->Id, 0);
}

TEST(MorlixServers, LoadFromFileReplacesAndMissingFileLeavesListUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toGbk(sampleConfig));
    // Closing writes out buffered bytes before the file is opened again by its path.
    file.close();

    auto created = TMorlixServers::Create(path, QStringLiteral("server"));
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    // The result owns a pointer to the list, hence the double dereference; the reference is valid
    // only as long as created lives.
    TMorlixServers& list = **created;
    EXPECT_EQ(list.Count(), 3);

    const QString missing = dir.filePath(QStringLiteral("nothing.ini"));
    const Status status = list.Load(missing, QStringLiteral("HQ"));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), QStringLiteral("没有") + missing + QStringLiteral("文件。"));
    // The failed load asked for another section, yet entries and VIP record are still those of the
    // first load.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Vip().Id, 7);

    const auto notCreated = TMorlixServers::Create(missing, QStringLiteral("server"));
    ASSERT_FALSE(notCreated.ok());
    EXPECT_EQ(notCreated.error(), status.error());

    ASSERT_TRUE(list.Load(path, QStringLiteral("HQ")).ok());
    EXPECT_EQ(list.Count(), 1);
    // "HQ" has no "vipid", so the id returns to 99: a load resets the VIP record and does not keep
    // the 7 from before.
    EXPECT_EQ(list.Vip().Id, 99);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetServer(0), nullptr);
}

} // namespace
} // namespace morlix::test
