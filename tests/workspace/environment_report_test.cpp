#include "workspace/environment_disk.h"
#include "workspace/environment_report.h"

#include "support/run_task.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using Part = EnvironmentDisk::Part;

TEST(EnvironmentReportTest, ComputesTheDefaultPortBlock)
{
    EXPECT_EQ(EnvironmentReport::portBlock(2, 3000, 10), "3020-3029");
    EXPECT_EQ(EnvironmentReport::portBlock(2, 3000, 1), "3002");
    EXPECT_EQ(EnvironmentReport::portBlock(0, 3000, 10), "3000-3009");
    EXPECT_EQ(EnvironmentReport::portBlock(2, 3000, 0), std::nullopt);
    EXPECT_EQ(EnvironmentReport::portBlock(2, std::nullopt, 10), std::nullopt);
    EXPECT_EQ(EnvironmentReport::portBlock(2, 3000, std::nullopt), std::nullopt);
    EXPECT_EQ(EnvironmentReport::portBlock(-1, 3000, 10), std::nullopt);
}

TEST(EnvironmentReportTest, ReadsTheLastUsableLineOfEachKey)
{
    struct Case {
        std::string output;
        EnvironmentReport report;
    };
    const std::vector<Case> cases{
        {"QUORL_PORTS=3000-3009\n", {"3000-3009", std::nullopt, std::nullopt}},
        {" \t QUORL_PORTS \t= \t3000 \t\n", {"3000", std::nullopt, std::nullopt}},
        {"QUORL_PORTS=3000\r\nQUORL_STACK=web\r\n", {"3000", "web", std::nullopt}},
        {"QUORL_STACK=a=b", {std::nullopt, "a=b", std::nullopt}},
        {"QUORL_PORTS=1\nQUORL_PORTS=2\nQUORL_PORTS=\n", {"2", std::nullopt, std::nullopt}},
        {"QUORL_SIMULATOR=\"iPhone 15\"\u2028quorl_stack=x\nexport QUORL_STACK=y\nQUORL_STACK", {std::nullopt, std::nullopt, "\"iPhone 15\""}},
        {"\u00A0QUORL_STACK=db\u2003\n", {std::nullopt, "db", std::nullopt}},
        {"nothing to see\n\n", {}},
    };
    for (const Case &sample : cases)
        EXPECT_EQ(EnvironmentReport::parse(sample.output), sample.report) << sample.output;
}

TEST(EnvironmentReportTest, ReadsPortNumbersFromPortTexts)
{
    using Ports = std::vector<std::int64_t>;
    std::vector<std::int64_t> thousand;
    for (std::int64_t port = 4000; port <= 4999; ++port)
        thousand.push_back(port);
    const std::vector<std::pair<std::string, Ports>> cases{
        {"3000", {3000}},
        {"3000-3003", {3000, 3001, 3002, 3003}},
        {"3001\u20133002, 3000 3001", {3000, 3001, 3002}},
        {"+8080,,", {8080}},
        {"4000-4999", thousand},
        {"4000-5000", {}},
        {"3005-3001", {}},
        {"1-2-3", {}},
        {"web:3000", {}},
        {"", {}},
    };
    for (const auto &[text, ports] : cases)
        EXPECT_EQ(EnvironmentReport::portNumbers(text), ports) << text;
}

TEST(EnvironmentRoomTest, WorksOutTheRoomAboveTheFloor)
{
    EXPECT_EQ(EnvironmentRoom::compute(104'857'600, 20, 5'242'880),
              (EnvironmentRoom{16, "(100 \u2212 20) \u00F7 5"}));
    EXPECT_EQ(EnvironmentRoom::compute(10'485'760, 20, 5'242'880), (EnvironmentRoom{0, "(10 \u2212 20) \u00F7 5"}));
    EXPECT_EQ(EnvironmentRoom::compute(104'857'600, 20, 0), std::nullopt);
    // The formula rounds; the room uses the exact average.
    EXPECT_EQ(EnvironmentRoom::compute(104'857'600, 20, 300'000), (EnvironmentRoom{279, "(100 \u2212 20) \u00F7 0"}));
}

TEST(EnvironmentRoomTest, KeepsTheRoomWithinAnIntegerForFiguresFarOutOfScale)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t freeKB;
        std::int64_t floorGB;
        std::int64_t averageKB;
        std::int64_t room;
    };
    const std::vector<Case> cases{
        {104'857'600, 1'000'000'000'000'000'000, 1, 0},
        {104'857'600, largest, 1, 0},
        {0, largest, largest, 0},
        {largest, 0, 1, largest},
        {largest, 1, 1, largest - 1'048'575},
        {largest, 0, largest, 1},
    };
    for (const Case &sample : cases) {
        const std::optional<EnvironmentRoom> room =
            EnvironmentRoom::compute(sample.freeKB, sample.floorGB, sample.averageKB);
        ASSERT_TRUE(room.has_value()) << sample.floorGB;
        EXPECT_EQ(room->room, sample.room) << sample.freeKB << " " << sample.floorGB << " " << sample.averageKB;
    }
}

TEST(EnvironmentDiskTest, ReadsDuOutputIntoTheLargestFoldersAndTheRest)
{
    struct Case {
        std::string text;
        std::optional<EnvironmentDisk> disk;
    };
    const std::vector<Case> cases{
        {"400\t/w/a\n300\t/w/b\n", std::nullopt},
        {"0\t/w\n", std::nullopt},
        {"", std::nullopt},
        {"400\t/w/a\n300\t/w/b\n200\t/w/c\n100\t/w/d\n50\t/w/e\n50\t/w/f\n1100\t/w\n",
         EnvironmentDisk{1100, {{"a", 400}, {"b", 300}, {"c", 200}, {"d", 100}, {"other", 100}}}},
        {"5\t/w/x\n5\t/w/y\n10\t/w/\n", EnvironmentDisk{10, {{"x", 5}, {"y", 5}}}},
        {"no tab\nlots\t/w/z\n\n3\t/w/./z\n4\t/w/../w\n", EnvironmentDisk{4, {{"z", 3}, {"other", 1}}}},
    };
    for (const Case &sample : cases)
        EXPECT_EQ(EnvironmentDisk::parse(sample.text, "/w"), sample.disk) << sample.text;
}

TEST(EnvironmentDiskTest, MeasuresARealFolderAndLeavesNoLog)
{
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString()) / "env";
    // du's log goes to a temporary folder of this test's own, since other
    // tests running beside it measure too.
    const fs::path logs = fs::path(dir.path().toStdString()) / "tmp";
    fs::create_directories(logs);
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(logs.string()));
    const auto restore = qScopeGuard([&] {
        if (temporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporary);
    });
    fs::create_directories(folder / "big");
    std::ofstream(folder / "big" / "data.bin", std::ios::binary) << std::string(256 * 1024, 'x');
    const std::optional<EnvironmentDisk> disk = testing::runTask(EnvironmentDisk::measure(folder));
    ASSERT_TRUE(disk);
    EXPECT_GE(disk->totalKB, 256);
    ASSERT_FALSE(disk->parts.empty());
    EXPECT_EQ(disk->parts.front().name, "big");
    ASSERT_EQ(fs::temp_directory_path(), logs);
    EXPECT_TRUE(fs::is_empty(logs));
    EXPECT_TRUE(EnvironmentsSnapshot::freeKB(folder).value_or(0) > 0);
    EXPECT_EQ(EnvironmentsSnapshot::freeKB(folder / "missing"), std::nullopt);
}

TEST(DerivedDataTest, FindsTheBuildCachesOfAFolderAndWhatIsInIt)
{
    QTemporaryDir dir;
    const fs::path root = fs::path(dir.path().toStdString()) / "DerivedData";
    auto cache = [&](const std::string &name, const std::string &plist) {
        fs::create_directories(root / name);
        std::ofstream(root / name / "info.plist") << plist;
    };
    auto workspace = [](const std::string &path) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>LastAccessedDate</key><date>2024</date>"
               "<key>WorkspacePath</key><string>" + path + "</string></dict></plist>";
    };
    cache("App-b", workspace("/src/shop-s-1/App.xcodeproj"));
    cache("App-a", workspace("/src/shop-s-1"));
    cache("App-c", workspace("/src/shop-s-10/App.xcodeproj"));
    cache("App-d", "<plist><array><string>/src/shop-s-1</string></array></plist>");
    cache("App-e", "not a property list");
    fs::create_directories(root / "App-f");
    const std::vector<fs::path> expected{root / "App-a", root / "App-b"};
    EXPECT_EQ(DerivedData::folders("/src/shop-s-1", root), expected);
    EXPECT_EQ(DerivedData::folders("/src/shop-s-1/", root), expected);
    EXPECT_EQ(DerivedData::folders("/src/x/../shop-s-1", root), expected);
    EXPECT_TRUE(DerivedData::folders("/src/shop-s-1", root / "missing").empty());
    EXPECT_EQ(DerivedData::defaultRoot("/home/a"), fs::path("/home/a/Library/Developer/Xcode/DerivedData"));
}

} // namespace
} // namespace quorl
