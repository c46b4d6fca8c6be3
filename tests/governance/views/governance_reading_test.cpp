#include "conversations/transcript/transcript_image_cache.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/files/file_access.h"
#include "governance/views/governance_reading.h"
#include "platform/theme/quorl_theme.h"
#include "support/long_paragraph.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"
#include "widgets/text/long_text_label.h"
#include "widgets/text/symbol_view.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

class GovernanceReadingTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path project = fs::weakly_canonical(fs::path(temporary.path().toStdString())) / "shop";
    ManualClock clock;
    TranscriptViewport viewport;
    GovernanceReading reading{project, viewport, TranscriptLinkActions{}, clock};

    GovernanceItem item(GovernanceKind kind, std::string content) const
    {
        GovernanceItem made;
        made.kind = kind;
        made.url = project / (kind == GovernanceKind::patterns ? ".quorl/patterns/api/errors.md" : "docs/clarity.md");
        made.name = "Errors carry a reason";
        made.content = std::move(content);
        return made;
    }
};

TEST_F(GovernanceReadingTest, TheDetailsLineJoinsOnlyThePiecesThatArePresent)
{
    struct Case {
        std::int64_t version;
        std::string folder;
        std::vector<std::string> categories;
        std::string match;
        QString details;
    };
    const Case cases[] = {
        {7, "", {}, "", u"Version 7"_s},
        {3, "api", {"backend:api-design", "data:validation"}, "files under src",
         u"Version 3 · api · API Design · Validation · Applies to: files under src"_s},
        {1, "", {"made:up", "data:validation"}, "", u"Version 1 · made:up · Validation"_s},
        {2, "", {}, "every form", u"Version 2 · Applies to: every form"_s},
    };
    for (const Case &shown : cases) {
        GovernanceItem document = item(GovernanceKind::patterns, "Body");
        document.version = shown.version;
        document.folder = shown.folder;
        document.categories = shown.categories;
        document.match = shown.match;
        EXPECT_EQ(GovernanceReading::details(document), shown.details);
        reading.showDocument(document, u"Empty"_s, u"Hint"_s);
        EXPECT_EQ(reading.detailsLabel().text(), shown.details);
    }
}

TEST_F(GovernanceReadingTest, AnEmptySummaryLeavesNoLineOfItsOwn)
{
    reading.resize(700, 500);
    reading.show();
    GovernanceItem document = item(GovernanceKind::patterns, "Body");
    document.summary = "How failures reach the person";
    reading.showDocument(document, u"Empty"_s, u"Hint"_s);
    EXPECT_TRUE(reading.summaryLabel().isVisible());
    EXPECT_EQ(reading.summaryLabel().text(), u"How failures reach the person"_s);
    document.summary.clear();
    reading.showDocument(document, u"Empty"_s, u"Hint"_s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(reading.summaryLabel().isVisible());
    EXPECT_EQ(reading.nameLabel().text(), u"Errors carry a reason"_s);
    EXPECT_EQ(reading.detailsLabel().geometry().top() - reading.nameLabel().geometry().bottom() - 1, 6);
}

// A name or description of one line of megabytes, from someone else's
// file, is wrapped anywhere in the heading's width: the window keeps its
// size and the labels keep every character.
TEST_F(GovernanceReadingTest, ANameOrSummaryTooLongForWordsWrapsAnywhereInTheHeading)
{
    reading.resize(700, 500);
    reading.show();
    GovernanceItem document = item(GovernanceKind::patterns, "Body");
    document.name = std::string(300 * 1024, 'n');
    document.summary = wordsParagraph(60 * 1024);
    reading.showDocument(document, u"Empty"_s, u"Hint"_s);
    QCoreApplication::processEvents();
    for (const QLabel *label : {&reading.nameLabel(), &reading.summaryLabel()}) {
        const auto *wrapped = qobject_cast<const LongTextLabel *>(label);
        ASSERT_NE(wrapped, nullptr) << label->objectName().toStdString();
        EXPECT_TRUE(wrapped->wrapsAnywhere()) << label->objectName().toStdString();
        EXPECT_LE(label->width(), 700) << label->objectName().toStdString();
        EXPECT_GT(label->heightForWidth(label->width()), 100 * label->fontMetrics().lineSpacing())
            << label->objectName().toStdString();
    }
    EXPECT_EQ(reading.nameLabel().text(), QString::fromStdString(document.name));
    EXPECT_EQ(reading.summaryLabel().text(), QString::fromStdString(document.summary));
    EXPECT_EQ(reading.width(), 700);

    document.name = "Errors carry a reason";
    document.summary = "How failures reach the person";
    reading.showDocument(document, u"Empty"_s, u"Hint"_s);
    QCoreApplication::processEvents();
    for (const QLabel *label : {&reading.nameLabel(), &reading.summaryLabel()}) {
        EXPECT_FALSE(qobject_cast<const LongTextLabel *>(label)->wrapsAnywhere());
        EXPECT_TRUE(label->wordWrap());
        EXPECT_LT(label->heightForWidth(label->width()), 2 * label->fontMetrics().lineSpacing());
    }
}

TEST_F(GovernanceReadingTest, TheSummaryTakesTheHostsFontAndTheNameItsOwn)
{
    QWidget host;
    host.setFont(QuorlTheme::font(19));
    auto *column = new QVBoxLayout(&host);
    auto *hosted = new GovernanceReading(project, viewport, TranscriptLinkActions{}, clock);
    column->addWidget(hosted);
    GovernanceItem document = item(GovernanceKind::patterns, "Body");
    document.summary = "How failures reach the person";
    hosted->showDocument(document, u"Empty"_s, u"Hint"_s);
    EXPECT_EQ(hosted->summaryLabel().font(), host.font());
    EXPECT_EQ(hosted->nameLabel().font(), QuorlTheme::font(28, QFont::DemiBold));
    EXPECT_EQ(hosted->detailsLabel().font(), QuorlTheme::font(13));
}

TEST_F(GovernanceReadingTest, OnlyABodyWithNoCharactersShowsTheEmptyPanel)
{
    struct Case {
        GovernanceKind kind;
        std::string content;
        bool body;
        QString symbol;
    };
    const Case cases[] = {
        {GovernanceKind::patterns, "", false, u"doc.text.magnifyingglass"_s},
        {GovernanceKind::principles, "", false, u"book.closed"_s},
        {GovernanceKind::patterns, "  \n\n ", true, {}},
        {GovernanceKind::principles, "# Clarity\n\nSay it once.", true, {}},
    };
    for (const Case &shown : cases) {
        reading.showDocument(item(shown.kind, shown.content), u"Nothing written yet"_s, u"This file has no content."_s);
        EXPECT_EQ(reading.showsBody(), shown.body) << shown.content;
        if (shown.body)
            continue;
        EXPECT_EQ(reading.emptyTitle().text(), u"Nothing written yet"_s);
        EXPECT_EQ(reading.emptyHint().text(), u"This file has no content."_s);
        EXPECT_EQ(reading.emptySymbol().name(), shown.symbol);
    }
}

TEST_F(GovernanceReadingTest, TheBodyIsOneDocumentEntryRenderedFromTheContent)
{
    const GovernanceItem document = item(GovernanceKind::patterns, "# Errors\n\nEvery error says **why**.");
    const TranscriptEntry entry = GovernanceReading::entry(document);
    EXPECT_EQ(entry, TranscriptEntry::message(document.url.string(), "", document.content));
    reading.showDocument(document, u"Empty"_s, u"Hint"_s);
    ASSERT_TRUE(reading.showsBody());
    EXPECT_TRUE(reading.body().textView().toPlainText().contains(u"Every error says why."_s));
    EXPECT_FALSE(reading.body().textView().toPlainText().contains(u"**"_s));
    EXPECT_EQ(reading.body().viewport(), &viewport);
}

TEST_F(GovernanceReadingTest, ABodyOfOneHugeParagraphShowsItsStartWithTheNoteAndTheRest)
{
    const GovernanceItem document =
        item(GovernanceKind::patterns, "# Long line\n\n" + wordsParagraph(390'000) + "\n\nThe last words.");
    reading.showDocument(document, u"Empty"_s, u"Hint"_s);
    ASSERT_TRUE(reading.showsBody());
    const QString shown = reading.body().textView().toPlainText();
    EXPECT_TRUE(shown.contains(u"Only the first 50,000 characters of this paragraph are shown."_s));
    EXPECT_TRUE(shown.contains(u"Long line"_s));
    EXPECT_TRUE(shown.contains(u"The last words."_s));
    EXPECT_LT(shown.size(), 100'000);
}

TEST_F(GovernanceReadingTest, ImagesAreReadNextToTheDocumentAndNeverFromOutsideTheProject)
{
    GovernanceItem document = item(GovernanceKind::patterns, "![diagram](diagram.png)");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    fs::create_directories(document.url.parent_path());
    ASSERT_TRUE(picture.save(QString::fromStdString((document.url.parent_path() / "diagram.png").string())));
    const fs::path outside = fs::path(temporary.path().toStdString()) / "secret.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(outside.string())));
    EXPECT_EQ(GovernanceReading::imageRoots(project, document),
              (std::vector<fs::path>{document.url.parent_path(), project}));
    reading.showDocument(document, u"Empty"_s, u"Hint"_s);

    struct Case {
        std::string reference;
        TranscriptImage::State state;
    };
    const Case cases[] = {
        {"diagram.png", TranscriptImage::State::available},
        {"../../../secret.png", TranscriptImage::State::unavailable},
        {outside.string(), TranscriptImage::State::unavailable},
    };
    TranscriptImageCache &images = reading.body().images();
    for (const Case &reference : cases) {
        ASSERT_TRUE(waitUntil(
            [&] { return images.image(reference.reference).state != TranscriptImage::State::loading; }))
            << reference.reference;
        EXPECT_EQ(images.image(reference.reference).state, reference.state) << reference.reference;
    }
}

} // namespace
} // namespace quorl::testing
