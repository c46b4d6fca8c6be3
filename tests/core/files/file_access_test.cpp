#include "core/files/file_access.h"
#include "core/files/folder_modes.h"
#include "core/quorl_error.h"
#include "support/not_a_file.h"

#include <QTemporaryDir>

#include <stdexcept>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path &file)
{
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

// Files such as a repository's CLAUDE.md and skills are read by others and
// by tools under other users: a rewrite keeps the bits they had.
TEST(FileAccessTest, AnAtomicWriteKeepsTheReplacedFilesModeAndGivesANewOneTheUmasks)
{
    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    // A project's folder, which others may enter.
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    for (const mode_t mode : {mode_t(0644), mode_t(0640), mode_t(0755), mode_t(0600)}) {
        const fs::path file = root / ("kept-" + std::to_string(mode));
        writeFileAtomically(file, "first");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        writeFileAtomically(file, "second");
        EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
        EXPECT_EQ(readWholeFile(file), "second");
    }
    const mode_t before = ::umask(027);
    writeFileAtomically(root / "new-027", "x");
    ::umask(022);
    writeFileAtomically(root / "new-022", "x");
    ::umask(before);
    EXPECT_EQ(modeOf(root / "new-027"), mode_t(0640));
    EXPECT_EQ(modeOf(root / "new-022"), mode_t(0644));
}

// What Quorl writes in its state folder, which only its owner may enter,
// is its owner's alone, whatever mode the file had or the umask gives; the
// folders made inside it are too. Elsewhere modes stay as they were.
TEST(FileAccessTest, WhatIsWrittenInAFolderOthersCannotEnterIsTheOwnersAlone)
{
    QTemporaryDir temporary;
    const fs::path root(temporary.path().toStdString());
    const fs::path state = root / "state";
    const fs::path project = root / "project";
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    fs::create_directories(state);
    ASSERT_EQ(::chmod(state.c_str(), 0755), 0);
    writeFileAtomically(state / "older.json", "{}");
    ASSERT_EQ(::chmod((state / "older.json").c_str(), 0644), 0);
    makePrivateFolder(state);
    makePrivateFolder(root / "made" / "private");
    writeFileAtomically(project / "CLAUDE.md", "x");
    ASSERT_EQ(::chmod((project / "CLAUDE.md").c_str(), 0664), 0);

    writeFileAtomically(state / "older.json", "{}");
    writeFileAtomically(state / "new.json", "{}");
    writeFileAtomically(state / "logs" / "deep" / "a.log", "x");
    writeFileAtomically(project / "CLAUDE.md", "y");
    writeFileAtomically(project / "docs" / "new.md", "y");
    const mode_t umask = ::umask(022);
    ::umask(umask);
    const struct {
        fs::path path;
        mode_t mode;
    } cases[] = {
        {state, 0700},
        {root / "made" / "private", 0700},
        {root / "made", 0777 & ~umask},
        {state / "older.json", 0600},
        {state / "new.json", 0600},
        {state / "logs", 0700},
        {state / "logs" / "deep", 0700},
        {state / "logs" / "deep" / "a.log", 0600},
        {project / "CLAUDE.md", 0664},
        {project / "docs", 0777 & ~umask},
        {project / "docs" / "new.md", 0666 & ~umask},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modeOf(c.path), c.mode) << c.path << " " << std::oct << modeOf(c.path);
    // A file where a folder should be is no folder.
    EXPECT_THROW(makeFolders(state / "new.json"), fs::filesystem_error);
    EXPECT_THROW(makeFolders(state / "new.json" / "below"), fs::filesystem_error);
}

// A new library file must never replace one that appeared under the same
// name in the meantime.
TEST(FileAccessTest, ANewFileIsWrittenWholeAndNeverOverAnExistingOne)
{
    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    writeNewFile(root / "sub" / "new.md", "first");
    EXPECT_EQ(readWholeFile(root / "sub" / "new.md"), "first");
    try {
        writeNewFile(root / "sub" / "new.md", "second");
        ADD_FAILURE() << "an existing file was replaced";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code().value(), EEXIST);
    }
    EXPECT_EQ(readWholeFile(root / "sub" / "new.md"), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "sub"), fs::directory_iterator()), 1);
}

// The question comes once the new content is on disk, so a save another
// program made while it was written is what it answers about.
TEST(FileAccessTest, AReplacementWhileSomethingHoldsTakesPlaceOnlyThen)
{
    QTemporaryDir folder;
    const fs::path file = fs::path(folder.path().toStdString()) / "CLAUDE.md";
    writeNewFile(file, "read");
    EXPECT_FALSE(replaceFileWhile(file, "made from what was read", [&] {
        writeFileAtomically(file, "saved meanwhile");
        return readWholeFile(file) == "read";
    }));
    EXPECT_EQ(readWholeFile(file), "saved meanwhile");
    EXPECT_TRUE(replaceFileWhile(file, "made from the save", [] { return true; }));
    EXPECT_EQ(readWholeFile(file), "made from the save");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    // A look that fails, the file gone meanwhile, fails the replacement and
    // leaves no new file beside it either.
    EXPECT_THROW(replaceFileWhile(file, "made from a look that failed",
                     []() -> bool { throw std::runtime_error("The file is gone."); }),
        std::runtime_error);
    EXPECT_EQ(readWholeFile(file), "made from the save");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

// The temporary file was named after the file with seven bytes more, so a
// file whose name was within seven bytes of the limit could not be written.
TEST(FileAccessTest, ANameAsLongAsTheFileSystemTakesIsWrittenEitherWay)
{
    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    std::string wide;
    while (wide.size() + 3 <= 252)
        wide += "語";
    const std::string names[] = {std::string(255, 'a'), std::string(250, 'b'), wide + ".md"};
    for (const std::string &name : names) {
        SCOPED_TRACE(name.size());
        writeFileAtomically(root / name, "first");
        writeFileAtomically(root / name, "second");
        EXPECT_EQ(readWholeFile(root / name), "second");
        writeNewFile(root / "new" / name, "new");
        EXPECT_EQ(readWholeFile(root / "new" / name), "new");
    }
    // Only the files themselves are left.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 4);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "new"), fs::directory_iterator()), 3);
}

// A pipe where a file belongs waited for ever for a writer; a folder failed
// with a bare system message. Both are refused at once with a sentence that
// names the file, and left as they are.
TEST(FileAccessTest, AReadRefusesAnythingButARegularFileAtOnceNamingIt)
{
    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    for (const testing::NotAFile &kind : testing::notAFile()) {
        SCOPED_TRACE(kind.name);
        const fs::path path = root / (std::string(kind.name).substr(2) + ".json");
        kind.make(path);
        try {
            readWholeFile(path);
            ADD_FAILURE() << "read";
        } catch (const QuorlError &refused) {
            EXPECT_EQ(std::string(refused.what()), path.filename().string() + " is not a regular file, so it was not read.");
        }
        EXPECT_EQ(fs::symlink_status(path).type(), kind.type);
    }
}

TEST(FileAccessTest, AReadUpToALimitStopsThereAndGivesAShorterFileWhole)
{
    QTemporaryDir folder;
    const fs::path file = fs::path(folder.path().toStdString()) / "grown.txt";
    writeFileAtomically(file, "0123456789");
    EXPECT_EQ(readFileUpTo(file, 4), "0123");
    EXPECT_EQ(readFileUpTo(file, 10), "0123456789");
    EXPECT_EQ(readFileUpTo(file, 11), "0123456789");
    EXPECT_EQ(readFileUpTo(file, 0), "");
}

} // namespace
} // namespace quorl
