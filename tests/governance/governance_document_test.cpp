#include "core/files/file_access.h"
#include "core/processes/background_work.h"
#include "governance/governance_document.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class GovernanceDocumentTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path project = fs::weakly_canonical(fs::path(temporary.path().toStdString())) / "shop";
    fs::path file = project / "docs/small.md";
    testing::ManualClock clock;
    std::set<QUuid> dirty;
    int saves = 0;
    std::unique_ptr<GovernanceDocument> document;

    GovernanceDocumentTest()
    {
        writeFileAtomically(file, "---\nname: Small steps\n---\nOne\ntwo\n");
        document = std::make_unique<GovernanceDocument>(
            project, GovernanceStore(project, GovernanceKind::principles).list().items.at(0), clock, dirty,
            [](const GovernanceItem &) { return true; }, [this](const GovernanceStore &) { ++saves; });
    }

    void type(const std::string &content)
    {
        GovernanceDraft draft = document->draft();
        draft.content = content;
        document->setDraft(draft);
        document->edited();
    }
};

TEST_F(GovernanceDocumentTest, TenEditsGiveOneWriteAfterTheLast)
{
    for (int edit = 0; edit < 10; ++edit) {
        type("One\ntwo " + std::to_string(edit));
        clock.advance(100ms);
    }
    EXPECT_TRUE(dirty.contains(document->session()));
    EXPECT_EQ(saves, 0);
    clock.advance(699ms);
    EXPECT_EQ(saves, 0);
    clock.advance(1ms);
    EXPECT_EQ(saves, 1);
    EXPECT_NE(readWholeFile(file).find("two 9"), std::string::npos);
    EXPECT_FALSE(dirty.contains(document->session()));
    EXPECT_EQ(document->item().version, 2);
}

TEST_F(GovernanceDocumentTest, ARevertToTheCleanTextWritesNothing)
{
    type("changed");
    clock.advance(300ms);
    type("One\ntwo");
    EXPECT_FALSE(dirty.contains(document->session()));
    clock.advance(2s);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(readWholeFile(file), "---\nname: Small steps\n---\nOne\ntwo\n");
}

TEST_F(GovernanceDocumentTest, AnOutsideChangeUnderUnsavedEditsIsAConflictThatNeverOverwritesTheFile)
{
    type("mine");
    writeFileAtomically(file, "---\nname: Small steps\n---\ntheirs\n");
    quorl::testing::runTask(document->reload(false));
    EXPECT_EQ(document->error(), "This file changed on disk while your edits were unsaved.");
    EXPECT_EQ(document->draft().content, "mine");
    clock.advance(1s);
    EXPECT_EQ(document->error(), "This file changed on disk. Reload and review it before continuing.");
    EXPECT_EQ(readWholeFile(file), "---\nname: Small steps\n---\ntheirs\n");
    quorl::testing::runTask(document->reload(true));
    EXPECT_EQ(document->draft().content, "theirs");
    EXPECT_FALSE(document->error());
}

TEST_F(GovernanceDocumentTest, AReloadListsTheLibraryOffTheMainThread)
{
    writeFileAtomically(file, "---\nname: Small steps\n---\ntheirs\n");
    auto reloading = document->reload(true);
    // The call came back before the library was read.
    EXPECT_EQ(document->draft().content, "One\ntwo");
    quorl::testing::runTask(std::move(reloading));
    EXPECT_EQ(document->draft().content, "theirs");
}

TEST_F(GovernanceDocumentTest, AnAgentsWriteDuringTheLockIsAdoptedWithItsDiff)
{
    quorl::testing::runTask(document->lock(true));
    writeFileAtomically(file, "---\nname: Small steps\n---\nOne\nthree\n");
    quorl::testing::runTask(document->lock(false));
    EXPECT_EQ(document->draft().content, "One\nthree");
    EXPECT_EQ(document->changes(), " One\n-two\n+three");
}

// A long file whose lines the agent moved about takes a while to compare:
// the document is the person's again before the diff is found, off the
// main thread, and a lock begun meanwhile shows none of it.
TEST_F(GovernanceDocumentTest, TheAgentsDiffComesAfterTheDocumentIsUnlocked)
{
    for (const bool lockedAgain : {false, true}) {
        SCOPED_TRACE(lockedAgain);
        quorl::testing::runTask(document->lock(true));
        writeFileAtomically(file, "---\nname: Small steps\n---\nOne\n" + std::string(lockedAgain ? "four" : "three") + "\n");
        std::optional<bool> changesAtUnlock;
        QObject context;
        QObject::connect(document.get(), &GovernanceDocument::changed, &context, [&] {
            if (document->locked() || changesAtUnlock)
                return;
            changesAtUnlock = document->changes().has_value();
            if (lockedAgain)
                quorl::testing::runTask(document->lock(true));
        });
        quorl::testing::runTask(document->lock(false));
        EXPECT_EQ(changesAtUnlock, false);
        EXPECT_EQ(document->locked(), lockedAgain);
        EXPECT_EQ(document->changes(), lockedAgain ? std::nullopt : std::optional<std::string>(" One\n-two\n+three"));
        if (lockedAgain)
            quorl::testing::runTask(document->lock(false));
    }
}

TEST_F(GovernanceDocumentTest, AFailedSaveAtTheLockKeepsTheEditsWhenTheAgentWrites)
{
    type("mine");
    // Another program changed the file, so the lock-time save fails.
    writeFileAtomically(file, "---\nname: Small steps\n---\nOne\ntwo\n\n");
    quorl::testing::runTask(document->lock(true));
    ASSERT_TRUE(document->isDirty());
    writeFileAtomically(file, "---\nname: Small steps\n---\nagent\n");
    quorl::testing::runTask(document->lock(false));
    EXPECT_EQ(document->draft().content, "mine");
    EXPECT_EQ(document->error(), "This file changed on disk while your edits were unsaved.");
    EXPECT_TRUE(dirty.contains(document->session()));
}

// A reading of the library begun before the document wrote or took a newer
// file must not land after it: the old file it read would stand for the
// current one, undoing the person's saved text in the editor or calling a
// renamed file gone.
TEST_F(GovernanceDocumentTest, AReadingBegunBeforeASaveOrARenameDoesNotUndoIt)
{
    struct Case {
        const char *name;
        std::function<void(GovernanceDocument &)> overtake;
    };
    const std::vector<Case> cases{
        {"a save",
         [this](GovernanceDocument &doc) {
             type("mine");
             doc.save();
         }},
        {"a rename",
         [this](GovernanceDocument &doc) {
             doc.adopt(GovernanceStore(project, GovernanceKind::principles).rename(doc.item(), "Smaller steps", {}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto reloading = document->reload(false);
        // The listing has read the file as it was and waits to land.
        ASSERT_TRUE(waitForBackgroundThreads(10s));
        c.overtake(*document);
        const GovernanceItem current = document->item();
        quorl::testing::runTask(std::move(reloading));
        EXPECT_EQ(document->item(), current);
        EXPECT_EQ(document->draft(), GovernanceDraft(current));
        EXPECT_EQ(document->draft().content, "mine");
        EXPECT_FALSE(document->missing());
        EXPECT_FALSE(document->error());
        EXPECT_FALSE(document->isDirty());
    }
}

// A window closed while its document lists the library: the listing ends
// without reaching the document, which the sanitizers would catch.
TEST_F(GovernanceDocumentTest, ADocumentGoneWhileItsLibraryIsListedIsLeftAlone)
{
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>(GovernanceDocument &)> start;
    };
    const std::vector<Case> cases{
        {"a reload", [](GovernanceDocument &gone) { return gone.reload(false); }},
        {"the end of a lock",
         [](GovernanceDocument &gone) {
             quorl::testing::runTask(gone.lock(true));
             return gone.lock(false);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto gone = std::make_unique<GovernanceDocument>(project, document->item(), clock, dirty,
                                                         [](const GovernanceItem &) { return true; });
        auto task = c.start(*gone);
        ASSERT_FALSE(task.isReady());
        gone.reset();
        quorl::testing::runTask(std::move(task));
    }
}

TEST(GovernanceLineDiffTest, MarksEveryLineOfTheWholeFile)
{
    EXPECT_EQ(GovernanceDocument::diff("a\nb\nc", "a\nx\nc"), " a\n-b\n+x\n c");
    EXPECT_EQ(GovernanceDocument::diff("a\nb", "a\nb"), " a\n b");
    EXPECT_EQ(GovernanceDocument::diff("a", "a\n"), " a\n+");
    EXPECT_EQ(GovernanceDocument::diff("", "x\ny"), "-\n+x\n+y");
    EXPECT_EQ(GovernanceDocument::diff("a\nb", "b\nc"), "-a\n b\n+c");
    EXPECT_EQ(GovernanceDocument::diff("a\nb\nc", "a\nc\nd\ne"), " a\n-b\n c\n+d\n+e");
}

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

// The texts a diff was made of, read back from its marks.
std::pair<std::string, std::string> sidesOf(const std::string &diff)
{
    std::optional<std::string> before;
    std::optional<std::string> after;
    const auto add = [](std::optional<std::string> &side, const std::string &text) {
        if (side)
            *side += "\n" + text;
        else
            side = text;
    };
    for (const std::string &line : linesOf(diff)) {
        EXPECT_FALSE(line.empty()) << "a line without its mark";
        if (!line.empty() && line[0] != '+')
            add(before, line.substr(1));
        if (!line.empty() && line[0] != '-')
            add(after, line.substr(1));
    }
    return {before.value_or(""), after.value_or("")};
}

// The fewest removals and insertions that make one list of lines the other.
std::size_t fewestEdits(const std::vector<std::string> &before, const std::vector<std::string> &after)
{
    std::vector<std::vector<std::size_t>> common(before.size() + 1, std::vector<std::size_t>(after.size() + 1, 0));
    for (std::size_t i = before.size(); i-- > 0;)
        for (std::size_t j = after.size(); j-- > 0;)
            common[i][j] = before[i] == after[j] ? common[i + 1][j + 1] + 1
                                                 : std::max(common[i + 1][j], common[i][j + 1]);
    return before.size() + after.size() - 2 * common[0][0];
}

std::size_t editsIn(const std::string &diff)
{
    std::size_t edits = 0;
    for (const std::string &line : linesOf(diff))
        edits += !line.empty() && line[0] != ' ';
    return edits;
}

TEST(GovernanceLineDiffTest, EveryDiffIsAShortestEditScriptThatGivesBackBothTexts)
{
    // Short texts of few distinct lines, where shortest scripts are many
    // and hard to find.
    std::mt19937 random(20261231);
    const std::vector<std::string> words{"a", "b", "c", ""};
    for (int round = 0; round < 400; ++round) {
        const auto text = [&] {
            std::string made;
            const int lines = int(random() % 9);
            for (int line = 0; line < lines; ++line)
                made += (line ? "\n" : "") + words[random() % words.size()];
            return made;
        };
        const std::string before = text();
        const std::string after = text();
        SCOPED_TRACE(before + " | " + after);
        const std::string diff = GovernanceDocument::diff(before, after);
        EXPECT_EQ(sidesOf(diff), std::pair(before, after));
        EXPECT_EQ(editsIn(diff), fewestEdits(linesOf(before), linesOf(after)));
    }
}

// Keeping the search's every step took the lines times the edits in
// memory: a file of ten thousand lines whose every line ending changed
// needed gigabytes, and the main thread waited while it was filled.
TEST(GovernanceLineDiffTest, TenThousandChangedLinesTakeMemoryInProportionToTheLines)
{
    std::string before;
    std::string endings;
    std::string reversed;
    for (int line = 0; line < 10'000; ++line) {
        before += "line " + std::to_string(line) + "\n";
        endings += "line " + std::to_string(line) + "\r\n";
    }
    for (int line = 2'000; line-- > 0;)
        reversed += "line " + std::to_string(line) + "\n";
    const std::string changed = GovernanceDocument::diff(before, endings);
    EXPECT_EQ(editsIn(changed), 20'000u);
    EXPECT_EQ(sidesOf(changed), std::pair(before, endings));
    // Every line shared but in the opposite order: one line stays.
    const std::string turned = GovernanceDocument::diff(before.substr(0, before.find("line 2000\n")), reversed);
    EXPECT_EQ(editsIn(turned), 2 * 2'000u - 2);
}

} // namespace
} // namespace quorl
