#include "record/database/project_identity.h"
#include "core/quorl_error.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quorl {
namespace {

using testing::failureOf;

class Identity : public ::testing::Test {
protected:
    QTemporaryDir directory;
    std::filesystem::path root = testing::pathIn(directory, "project");
    std::filesystem::path file = ProjectIdentity::fileURL(root);

    void SetUp() override { std::filesystem::create_directories(root); }

    void write(const std::string &bytes)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string contents()
    {
        std::ifstream stream(file, std::ios::binary);
        std::stringstream bytes;
        bytes << stream.rdbuf();
        return bytes.str();
    }
};

TEST_F(Identity, EnsureCreatesTheFileOnceAndThenKeepsIt)
{
    EXPECT_EQ(file, root / ".quorl" / "project-id");
    EXPECT_EQ(ProjectIdentity::read(root), std::nullopt);
    const QUuid id = ProjectIdentity::ensure(root);
    EXPECT_EQ(contents(), id.toString(QUuid::WithoutBraces).toLower().toStdString() + "\n");
    EXPECT_EQ(contents().size(), 37u);
    const auto written = std::filesystem::last_write_time(file);
    EXPECT_EQ(ProjectIdentity::ensure(root), id);
    EXPECT_EQ(ProjectIdentity::read(root), id);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

TEST_F(Identity, ReadsTheUUIDInEitherCaseWithOneLineEnding)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    for (const char *text : {"6F9619FF-8B86-D011-B42D-00C04FC964FF", "6f9619ff-8b86-d011-b42d-00c04fc964ff\r\n",
                             "6f9619ff-8b86-d011-b42d-00c04fc964ff\n"}) {
        write(text);
        EXPECT_EQ(ProjectIdentity::read(root), id) << text;
    }
}

TEST_F(Identity, RefusesAnythingButOneLineWithTheUUID)
{
    const std::string oneLine = file.string() + " must hold one line with the project's UUID.";
    const std::string uuid = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
    const std::string cases[] = {
        uuid + "\n\n", uuid + "\r", "\n" + uuid, " " + uuid, uuid + " ", "", "{" + uuid + "}", "\xEF\xBB\xBF" + uuid,
        uuid + "\xE2\x80\xA8", std::string(5000, 'a'),
    };
    for (const std::string &text : cases) {
        write(text);
        EXPECT_EQ(failureOf([&] { ProjectIdentity::read(root); }), oneLine) << text;
        EXPECT_EQ(failureOf([&] { ProjectIdentity::ensure(root); }), oneLine) << text;
        EXPECT_EQ(contents(), text);
    }
    write("\xFF\xFE" + uuid);
    EXPECT_EQ(failureOf([&] { ProjectIdentity::ensure(root); }), file.string() + " is not UTF-8 text.");
}

TEST_F(Identity, RefusesAFolderInThePlaceOfTheFile)
{
    std::filesystem::create_directories(file);
    const std::string expected = file.string() + " is a directory, not the project id.";
    EXPECT_EQ(failureOf([&] { ProjectIdentity::read(root); }), expected);
    EXPECT_EQ(failureOf([&] { ProjectIdentity::ensure(root); }), expected);
    EXPECT_TRUE(std::filesystem::is_empty(file));
}

TEST_F(Identity, NeitherReadsNorWritesThroughALinkOutOfTheProject)
{
    const std::filesystem::path outside = testing::pathIn(directory, "outside");
    std::filesystem::create_directories(outside);
    std::filesystem::create_symlink(outside, root / ".quorl");
    EXPECT_THROW(ProjectIdentity::ensure(root), QuorlError);
    EXPECT_TRUE(std::filesystem::is_empty(outside));

    std::ofstream(outside / "project-id") << "6f9619ff-8b86-d011-b42d-00c04fc964ff\n";
    EXPECT_THROW(ProjectIdentity::read(root), QuorlError);
    std::filesystem::remove(root / ".quorl");
    std::filesystem::create_directories(root / ".quorl");
    std::filesystem::create_symlink("/dev/zero", file);
    EXPECT_THROW(ProjectIdentity::read(root), QuorlError);
}

TEST_F(Identity, AFolderItCannotMakeIsSaidInOneSentenceThatSaysWhereQuorlWrites)
{
    std::ofstream(root / ".quorl") << "not a folder";
    EXPECT_EQ(ProjectIdentity::read(root), std::nullopt);
    const std::string sentence = testing::failureOf([&] { ProjectIdentity::ensure(root); });
    EXPECT_TRUE(sentence.starts_with("Quorl needs to write its files into the project, in " + (root / ".quorl").string()
                                     + ", and cannot: "))
        << sentence;
    EXPECT_TRUE(sentence.ends_with(".")) << sentence;
    EXPECT_EQ(sentence.find("filesystem error"), std::string::npos) << sentence;
    EXPECT_TRUE(std::filesystem::is_regular_file(root / ".quorl"));
}

TEST_F(Identity, AProjectFolderGoneWhileOpenIsNeitherMadeAgainNorGivenANewIdentity)
{
    const std::string gone = "The project folder " + root.string()
                             + " is gone: it was moved or deleted while its window was open. Put it back, or close "
                               "this window.";
    std::filesystem::remove_all(root);
    EXPECT_EQ(testing::failureOf([&] { ProjectIdentity::ensure(root); }), gone);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root)));

    // A file left where the folder was is no project folder either.
    std::ofstream(root) << "not a folder";
    EXPECT_EQ(testing::failureOf([&] { ProjectIdentity::ensure(root); }), gone);
    EXPECT_TRUE(std::filesystem::is_regular_file(root));
}

} // namespace
} // namespace quorl
