#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "registry/registry_pattern.h"
#include "registry/registry_publication.h"
#include "sample_registry_pattern.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

RegistryPattern publishedCopy()
{
    RegistryPattern copy = testing::sampleRegistryPattern("Errors", std::nullopt);
    copy.version = 5;
    copy.contentHash = RegistryPattern::hash("Body.");
    return copy;
}

RegistryPublication recordOf(const RegistryPattern &copy)
{
    return {"/work/shop/.quorl/patterns/errors.md", "u1", "Errors", "p1", 4, RegistryPattern::hash("Body."),
            copy.metadataHash(), Date{}};
}

TEST(RegistryPublication, MatchesOnlyTheVersionAfterItsBaseWithTheSameContent)
{
    const RegistryPattern copy = publishedCopy();
    struct Case {
        const char *name;
        std::function<void(RegistryPublication &, RegistryPattern &)> change;
        bool matches;
    };
    const std::vector<Case> cases{
        {"base 4 against version 5", [](auto &, auto &) {}, true},
        {"base 4 against version 6", [](auto &, auto &c) { c.version = 6; }, false},
        {"first publication against version 1", [](auto &r, auto &c) { r.registryID.reset(); r.baseVersion.reset(); c.version = 1; c.id = "any"; }, true},
        {"first publication against version 2", [](auto &r, auto &c) { r.registryID.reset(); r.baseVersion.reset(); c.version = 2; }, false},
        {"another author", [](auto &, auto &c) { c.authorId = "u2"; }, false},
        {"another id", [](auto &, auto &c) { c.id = "p2"; }, false},
        {"no content hash", [](auto &, auto &c) { c.contentHash.reset(); }, false},
        {"another body", [](auto &, auto &c) { c.contentHash = RegistryPattern::hash("Other."); }, false},
        {"other metadata", [](auto &, auto &c) { c.description = "Changed by the registry"; }, false},
    };
    for (const Case &c : cases) {
        RegistryPublication record = recordOf(copy);
        RegistryPattern candidate = copy;
        c.change(record, candidate);
        EXPECT_EQ(record.matches(candidate), c.matches) << c.name;
    }
}

class RegistryPublicationStoreTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path journal = fs::path(temporary.path().toStdString()) / "data" / "Registry Publications";
    RegistryPublicationStore store{journal};
};

TEST_F(RegistryPublicationStoreTest, ARecordRoundTripsThroughAnOwnerOnlyFolder)
{
    RegistryPublication record = recordOf(publishedCopy());
    record.file = "/work/shop/.quorl/patterns/error handling.md";
    record.started = Date(std::chrono::milliseconds(1'700'000'000'250));
    EXPECT_EQ(store.read(record.file), std::nullopt);
    store.write(record);

    struct stat status{};
    ASSERT_EQ(::stat(journal.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    const fs::path file = store.recordFile(record.file);
    EXPECT_EQ(file, journal / (RegistryPattern::hash(record.file.string()) + ".json"));
    const JSONValue stored = JSONValue::decode(readWholeFile(file));
    EXPECT_EQ(stored["file"].string(), "file:///work/shop/.quorl/patterns/error%20handling.md");
    EXPECT_EQ(stored["registryID"].string(), "p1");
    EXPECT_EQ(stored["baseVersion"].integer(), 4);
    EXPECT_NEAR(*stored["started"].number(), 1'700'000'000.25 - 978'307'200.0, 1e-3);
    EXPECT_EQ(store.read(record.file), record);

    RegistryPublication first = record;
    first.registryID.reset();
    first.baseVersion.reset();
    store.write(first);
    EXPECT_TRUE(JSONValue::decode(readWholeFile(file))["registryID"].isNull());
    EXPECT_EQ(store.read(record.file), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(journal), fs::directory_iterator()), 1);

    store.remove(record.file);
    store.remove(record.file);
    EXPECT_EQ(store.read(record.file), std::nullopt);
    // A file under another name finds no record.
    store.write(record);
    EXPECT_EQ(store.read("/work/shop/.quorl/patterns/renamed.md"), std::nullopt);
}

TEST_F(RegistryPublicationStoreTest, ARecordOfAnotherFormCannotBeRead)
{
    const fs::path file = "/work/shop/.quorl/patterns/errors.md";
    const std::string complete = R"({"file":"file:///work/shop/.quorl/patterns/errors.md","author":"u1",)"
                                 R"("name":"Errors","bodyHash":"b","metadataHash":"m","started":)";
    // A start no point in time can be, however well-formed the record.
    for (const std::string &text : {std::string("not json"), std::string("[]"),
             std::string(R"({"file":"file:///work/shop/.quorl/patterns/errors.md","author":"u1","name":"Errors",)"
                         R"("bodyHash":"b","started":1})"),
             complete + "1e300}", complete + "-1e300}", complete + "9.3e18}"}) {
        writeFileAtomically(store.recordFile(file), text);
        EXPECT_THROW((void)store.read(file), JSONError) << text;
    }
}

TEST(RegistryPublicationStoreFolder, LivesUnderTheUsersDataFolder)
{
    EXPECT_EQ(RegistryPublicationStore::standardDirectory({{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/ann"}}),
              fs::path("/data/Quorl Native POC/Registry Publications"));
    EXPECT_EQ(RegistryPublicationStore::standardDirectory({{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}}),
              fs::path("/home/ann/.local/share/Quorl Native POC/Registry Publications"));
}

} // namespace
} // namespace quorl
