#include "conversations/cut_short_mark.h"
#include "core/internet_date.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CutShortStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path file = fs::path(dir.path().toStdString()) / "cut-short.json";
    CutShortStore store{file};

    void writeFile(const std::string &text) { std::ofstream(file) << text; }
};

TEST_F(CutShortStoreTest, MissingFileHasNoMarks)
{
    EXPECT_TRUE(store.read().empty());
}

TEST_F(CutShortStoreTest, RoundTripsMarksAtWholeSeconds)
{
    const QUuid id = QUuid::createUuid();
    const Date at = Date(std::chrono::seconds(1'800'000'000)) + 400ms;
    CutShortMarks marks{{id, {CutShortMark::Reason::limit, at, "Resets soon.", at + 1h}}};
    store.write(marks);
    const CutShortMarks read = store.read();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.at(id).at, Date(std::chrono::seconds(1'800'000'000)));
    EXPECT_EQ(read.at(id).resumeAt, Date(std::chrono::seconds(1'800'003'600)));
    EXPECT_EQ(read.at(id).message, "Resets soon.");
    std::ifstream stream(file);
    const std::string text((std::istreambuf_iterator<char>(stream)), {});
    EXPECT_NE(text.find(id.toString(QUuid::WithoutBraces).toUpper().toStdString()), std::string::npos);
}

TEST_F(CutShortStoreTest, DropsNamesThatAreNoUUIDButRefusesBadMarks)
{
    writeFile(R"({"not-an-id": {"reason": "error", "at": "2026-03-05T14:07:09Z"},
                  "a6b1d3f0-0000-4000-8000-000000000001": {"reason": "restart", "at": "2026-03-05T14:07:09Z", "message": null}})");
    const CutShortMarks marks = store.read();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.begin()->second.reason, CutShortMark::Reason::restart);
    EXPECT_EQ(marks.begin()->second.message, std::nullopt);

    for (const char *text : {R"({"x": {"reason": "later", "at": "2026-03-05T14:07:09Z"}})",
                             R"({"x": {"reason": "error", "at": "2026-03-05T14:07:09.5Z"}})", R"({"x": {"reason": "error"}})", "[]"}) {
        writeFile(text);
        EXPECT_THROW(store.read(), std::exception) << text;
    }
}

TEST(CutShortMark, ResumePromptNamesTheReason)
{
    const CutShortMark mark{CutShortMark::Reason::limitSwitched, Date{}, std::nullopt, std::nullopt};
    EXPECT_EQ(mark.resumePrompt(),
              "Continue. The previous turn was cut short by a Claude usage limit; this conversation now runs on another "
              "Claude account. Pick up exactly where you left off \u2014 re-check the working tree first, since your last "
              "edits may be partial, and re-run anything that was mid-flight. If the work was already complete, say so "
              "briefly and stop.");
}

} // namespace
} // namespace quorl
