#include "conversations/transcript/cut_short_mark.h"
#include "core/time/internet_date.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Reason = CutShortMark::Reason;

class CutShortStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path folder = fs::path(dir.path().toStdString()) / "state";
    fs::path file = folder / "cut-short.json";
    CutShortStore store{file};

    void writeFile(const std::string &text)
    {
        fs::create_directories(folder);
        std::ofstream(file) << text;
    }
    std::string fileText() const
    {
        std::ifstream stream(file);
        return std::string((std::istreambuf_iterator<char>(stream)), {});
    }
};

TEST_F(CutShortStoreTest, MissingFileHasNoMarks)
{
    const CutShortStore::Contents contents = store.read();
    EXPECT_TRUE(contents.marks.empty());
    EXPECT_TRUE(contents.skipped.empty());
}

TEST_F(CutShortStoreTest, WritesUpperCaseIdsSortedMembersAndWholeSecondsInUTC)
{
    const QUuid id = QUuid::fromString(QStringLiteral("a6b1d3f0-0000-4000-8000-00000000000b"));
    const QUuid other = QUuid::fromString(QStringLiteral("0a6b1d3f-0000-4000-8000-00000000000c"));
    const Date at = Date(std::chrono::seconds(1'772'719'629)) + 400ms;
    store.write({{id, {Reason::limit, at, "Resets soon.", at + 1h}},
                 {other, {Reason::restart, at, std::nullopt, std::nullopt}}});

    const std::string text = fileText();
    const auto position = [&](const char *part) { return text.find(part); };
    EXPECT_NE(position("\"A6B1D3F0-0000-4000-8000-00000000000B\""), std::string::npos) << text;
    EXPECT_LT(position("\"0A6B1D3F-0000-4000-8000-00000000000C\""), position("\"A6B1D3F0")) << text;
    EXPECT_LT(position("\"at\": \"2026-03-05T14:07:09Z\""), position("\"message\": \"Resets soon.\"")) << text;
    EXPECT_LT(position("\"message\""), position("\"reason\": \"limit\"")) << text;
    EXPECT_LT(position("\"reason\": \"limit\""), position("\"resumeAt\": \"2026-03-05T15:07:09Z\"")) << text;
    EXPECT_EQ(text.find("\"message\"", position("\"0A6B")), position("\"message\"")) << "restart marks have none";
    EXPECT_EQ(text.find(".4"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  "), std::string::npos) << text;

    // The file is replaced whole, and nothing else is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    const CutShortStore::Contents read = store.read();
    EXPECT_TRUE(read.skipped.empty());
    ASSERT_EQ(read.marks.size(), 2u);
    EXPECT_EQ(read.marks.at(id).at, Date(std::chrono::seconds(1'772'719'629)));
    EXPECT_EQ(read.marks.at(id).resumeAt, Date(std::chrono::seconds(1'772'723'229)));
    EXPECT_EQ(read.marks.at(id).message, "Resets soon.");
    EXPECT_EQ(read.marks.at(other), (CutShortMark{Reason::restart, Date(std::chrono::seconds(1'772'719'629)),
                                                  std::nullopt, std::nullopt}));

    store.write({});
    EXPECT_EQ(fileText(), "{}\n");
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(CutShortStoreTest, AnInvalidMarkIsSkippedAndTheOthersKept)
{
    const std::string kept = R"("a6b1d3f0-0000-4000-8000-000000000001": {"reason": "restart", "at": "2026-03-05T14:07:09Z",
                                  "message": null, "resumeAt": null, "extra": 3})";
    struct Case {
        const char *member;
        const char *names;
    };
    const Case cases[] = {
        {R"({"reason": "later", "at": "2026-03-05T14:07:09Z"})", ".reason"},
        {R"({"reason": "error", "at": "2026-03-05T14:07:09.5Z"})", ".at"},
        {R"({"reason": "error"})", ".at"},
        {R"({"at": "2026-03-05T14:07:09Z"})", ".reason"},
        {R"({"reason": "error", "at": "2026-03-05T14:07:09Z", "message": 7})", ".message"},
        {R"({"reason": "limit", "at": "2026-03-05T14:07:09Z", "resumeAt": "soon"})", ".resumeAt"},
        {R"("error")", ""},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.member);
        writeFile("{" + kept + R"(, "B6B1D3F0-0000-4000-8000-000000000002": )" + each.member + "}");
        const CutShortStore::Contents contents = store.read();
        ASSERT_EQ(contents.marks.size(), 1u);
        const auto &[id, mark] = *contents.marks.begin();
        EXPECT_EQ(id, QUuid::fromString(QStringLiteral("A6B1D3F0-0000-4000-8000-000000000001")));
        EXPECT_EQ(mark, (CutShortMark{Reason::restart, *parseInternetDate("2026-03-05T14:07:09Z"), std::nullopt,
                                      std::nullopt}));
        ASSERT_EQ(contents.skipped.size(), 1u);
        EXPECT_NE(contents.skipped.front().find(std::string("B6B1D3F0-0000-4000-8000-000000000002") + each.names),
                  std::string::npos)
            << contents.skipped.front();
    }
}

TEST_F(CutShortStoreTest, ASkippedMarkIsWrittenBackAsItWasUntilANewMarkTakesItsPlace)
{
    const QUuid good = QUuid::fromString(QStringLiteral("A6B1D3F0-0000-4000-8000-000000000001"));
    const QUuid bad = QUuid::fromString(QStringLiteral("B6B1D3F0-0000-4000-8000-000000000002"));
    const QUuid added = QUuid::fromString(QStringLiteral("C6B1D3F0-0000-4000-8000-000000000003"));
    writeFile(R"({"A6B1D3F0-0000-4000-8000-000000000001": {"reason": "restart", "at": "2026-03-05T14:07:09Z"},
                  "B6B1D3F0-0000-4000-8000-000000000002": {"reason": "later", "at": "2026-03-05T14:07:09Z"}})");
    CutShortMarks marks = store.read().marks;
    ASSERT_EQ(marks.size(), 1u);

    // The good mark is resumed and another conversation is cut short: the
    // bad one stays for the person to mend.
    marks.erase(good);
    marks[added] = CutShortMark{Reason::restart, *parseInternetDate("2026-03-05T15:00:00Z"), std::nullopt,
                                std::nullopt};
    store.write(marks);
    const std::string text = fileText();
    EXPECT_NE(text.find(R"("B6B1D3F0-0000-4000-8000-000000000002": {)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("reason": "later")"), std::string::npos) << text;
    EXPECT_EQ(text.find("A6B1D3F0"), std::string::npos) << text;
    CutShortStore again(file);
    const CutShortStore::Contents reread = again.read();
    EXPECT_EQ(reread.marks.size(), 1u);
    EXPECT_TRUE(reread.marks.contains(added));
    EXPECT_EQ(reread.skipped.size(), 1u);

    // A new mark of that conversation replaces it, and its removal leaves
    // nothing behind.
    marks[bad] = CutShortMark{Reason::error, *parseInternetDate("2026-03-05T16:00:00Z"), "Stopped", std::nullopt};
    store.write(marks);
    EXPECT_EQ(fileText().find("later"), std::string::npos) << fileText();
    marks.erase(bad);
    store.write(marks);
    EXPECT_EQ(fileText().find("B6B1D3F0"), std::string::npos) << fileText();
}

TEST_F(CutShortStoreTest, NamesThatAreNoUUIDAreDroppedWithoutNotice)
{
    writeFile(R"({"not-an-id": {"reason": "later"}, "also-not": {"reason": "error", "at": "2026-03-05T14:07:09Z"}})");
    const CutShortStore::Contents contents = store.read();
    EXPECT_TRUE(contents.marks.empty());
    EXPECT_TRUE(contents.skipped.empty());
}

TEST_F(CutShortStoreTest, AFileThatIsNoObjectOfMarksIsRefusedWhole)
{
    for (const char *text : {"[]", "not json", R"({"a6b1d3f0-0000-4000-8000-000000000001": )"}) {
        writeFile(text);
        EXPECT_THROW(store.read(), std::exception) << text;
    }
}

TEST(CutShortMark, ResumePromptNamesTheReason)
{
    const CutShortMark mark{Reason::limitSwitched, Date{}, std::nullopt, std::nullopt};
    EXPECT_EQ(mark.resumePrompt(),
              "Continue. The previous turn was cut short by a Claude usage limit; this conversation now runs on another "
              "Claude account. Pick up exactly where you left off \u2014 re-check the working tree first, since your last "
              "edits may be partial, and re-run anything that was mid-flight. If the work was already complete, say so "
              "briefly and stop.");
}

TEST(CutShortMark, LineSaysWhyAndWhenInTheLocale)
{
    const QTimeZone london("Europe/London");
    const Date at = *parseInternetDate("2026-03-05T14:07:09Z");
    const Date reset = *parseInternetDate("2026-03-05T19:30:00Z");
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    struct Case {
        CutShortMark mark;
        QLocale locale;
        std::string line;
    };
    const Case cases[] = {
        {{Reason::restart, at, "ignored", reset}, british, "Quorl was closed while it ran (5 Mar 2026, 14:07)"},
        {{Reason::limit, at, std::nullopt, std::nullopt}, british, "Usage limit (5 Mar 2026, 14:07)"},
        {{Reason::limit, at, "Resets 5 Mar 2026, 19:30.", reset},
         british,
         "Usage limit (5 Mar 2026, 14:07) \u2014 Resets 5 Mar 2026, 19:30.; resumes 19:30"},
        {{Reason::limit, at, std::nullopt, reset}, british, "Usage limit (5 Mar 2026, 14:07); resumes 19:30"},
        {{Reason::limitSwitched, at, "ignored", reset},
         british,
         "Usage limit (5 Mar 2026, 14:07); continuing on another account"},
        {{Reason::error, at, std::nullopt, std::nullopt}, british, "Ended in an error (5 Mar 2026, 14:07)"},
        {{Reason::error, at, "Boom.", std::nullopt}, british, "Ended in an error (5 Mar 2026, 14:07) \u2014 Boom."},
        {{Reason::restart, at, std::nullopt, std::nullopt},
         QLocale(QLocale::English, QLocale::UnitedStates),
         "Quorl was closed while it ran (Mar 5, 2026, 2:07 PM)"},
        {{Reason::restart, at, std::nullopt, std::nullopt},
         QLocale(QLocale::German, QLocale::Germany),
         "Quorl was closed while it ran (5. M\u00e4rz 2026, 14:07)"},
    };
    for (const Case &each : cases) {
        EXPECT_EQ(each.mark.line(at, each.locale, london), each.line);
        // The line is the mark's alone: it reads the same a day later.
        EXPECT_EQ(each.mark.line(at + 24h, each.locale, london), each.line);
    }
}

} // namespace
} // namespace quorl
