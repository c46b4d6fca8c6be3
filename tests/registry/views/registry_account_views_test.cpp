#include "registry/views/pattern_starter_cards.h"
#include "registry/views/registry_account_controls.h"
#include "registry/views/registry_account_line.h"
#include "registry/views/registry_review_metadata.h"
#include "registry/views/registry_sign_in_callout.h"
#include "registry/views/registry_sync_badge.h"

#include "core/text/visible_path.h"
#include "platform/theme/contrast.h"
#include "platform/theme/quorl_theme.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry_library_fixture.h"
#include "support/run_task.h"
#include "widgets/text/long_lines.h"
#include "widgets/text/long_text_label.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorl {
namespace {

using testing::RegistryLibraryTest;

class RegistryAccountViewsTest : public RegistryLibraryTest {
protected:
    // Signs in as a user with these names.
    void identifyAs(std::optional<std::string> name, std::optional<std::string> email)
    {
        JSONValue user = JSONValue::makeObject({{"userId", testing::author}});
        if (name)
            user.set("name", *name);
        if (email)
            user.set("email", *email);
        answer("GET /me", JSONValue::makeObject({{"body", user}}));
        testing::runTask(library->account().identify());
    }
};

TEST_F(RegistryAccountViewsTest, TheLineShowsWhoIsSignedInOnlyWithALabel)
{
    RegistryAccountLine labelled(library->account(), QStringLiteral("Publish to"));
    RegistryAccountLine bare(library->account(), std::nullopt);
    // Signed out, either line says where to sign in.
    for (RegistryAccountLine *line : {&labelled, &bare}) {
        EXPECT_TRUE(line->notice()->isVisibleTo(line));
        EXPECT_FALSE(line->primary()->isVisibleTo(line));
    }

    signInAs(testing::author);
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> email;
        QString primary;
        std::optional<QString> secondary;
    };
    const std::vector<Case> cases{
        {"Ann Lee", "ann@example.com", QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com")},
        {std::nullopt, "ann@example.com", QStringLiteral("ann@example.com"), std::nullopt},
        {std::nullopt, std::nullopt, QStringLiteral("Your Quorl account"), std::nullopt},
        {"", std::nullopt, QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        identifyAs(c.name, c.email);
        const QString trace = c.primary;
        EXPECT_FALSE(labelled.notice()->isVisibleTo(&labelled)) << trace.toStdString();
        EXPECT_EQ(labelled.primary()->text(), c.primary) << trace.toStdString();
        EXPECT_EQ(labelled.secondary()->isVisibleTo(&labelled), c.secondary.has_value()) << trace.toStdString();
        if (c.secondary) {
            EXPECT_EQ(labelled.secondary()->text(), *c.secondary);
        }
        // Without a label a signed-in line takes no room.
        EXPECT_FALSE(bare.notice()->isVisibleTo(&bare));
        EXPECT_FALSE(bare.primary()->isVisibleTo(&bare));
        EXPECT_EQ(bare.sizeHint().height(), 0);
    }
}

TEST_F(RegistryAccountViewsTest, TheStarterCardsFollowTheAccountSignedInFirst)
{
    int imported = 0;
    int created = 0;
    PatternStarterCards cards(library->account(), [&created] { ++created; }, [&imported] { ++imported; });
    EXPECT_EQ(cards.shownCard(), PatternStarterCards::AccountCard::signIn);
    ASSERT_TRUE(cards.button(QStringLiteral("Sign in")));
    EXPECT_TRUE(cards.button(QStringLiteral("Sign in"))->isEnabled());
    cards.button(QStringLiteral("New pattern"))->click();
    EXPECT_EQ(created, 1);

    signInAs(testing::author);
    EXPECT_EQ(cards.shownCard(), PatternStarterCards::AccountCard::import);
    EXPECT_EQ(cards.accountTitle()->text(), QStringLiteral("Import patterns"));
    cards.button(QStringLiteral("Import"))->click();
    EXPECT_EQ(imported, 1);

    RegistryAccount unconfigured(std::nullopt, RegistryAccount::Services{clock, browser, secrets, &defaults,
                                                                         registry.http(), registry.base(), 0});
    PatternStarterCards unavailable(unconfigured, {}, {});
    EXPECT_EQ(unavailable.shownCard(), PatternStarterCards::AccountCard::unavailable);
    EXPECT_EQ(unavailable.accountDetail()->text(), QStringLiteral("Sign-in is not configured in this build."));
    ASSERT_TRUE(unavailable.button(QStringLiteral("Sign in")));
    EXPECT_FALSE(unavailable.button(QStringLiteral("Sign in"))->isEnabled());
}

TEST_F(RegistryAccountViewsTest, TheCalloutInvitesUntilSignedInAndKeepsTheError)
{
    RegistrySignInCallout callout(library->account());
    EXPECT_TRUE(callout.card()->isVisibleTo(&callout));
    EXPECT_EQ(callout.message()->text(), QStringLiteral("Sign in to save your patterns and reuse them across projects."));
    EXPECT_FALSE(callout.errorText()->isVisibleTo(&callout));
    signInAs(testing::author);
    EXPECT_FALSE(callout.card()->isVisibleTo(&callout));
    EXPECT_FALSE(callout.errorText()->isVisibleTo(&callout));
}

TEST_F(RegistryAccountViewsTest, PatternDetailsListWhatIsThereWithCategoryNames)
{
    struct Case {
        std::string summary;
        std::string match;
        std::vector<std::string> categories;
        QStringList lines;
    };
    const std::vector<Case> cases{
        {"", "", {}, {QStringLiteral("Errors")}},
        {"How errors show.", "Views.", {"data:models", "made:up", "data:models"},
         {QStringLiteral("Errors"), QStringLiteral("How errors show."), QStringLiteral("Applies to: Views."),
          QStringLiteral("Data Models · made:up · Data Models")}},
    };
    for (const Case &c : cases) {
        RegistryReviewMetadata details("Errors", c.summary, c.match, c.categories);
        EXPECT_FALSE(details.details()->isVisibleTo(&details));
        details.toggle()->click();
        EXPECT_TRUE(details.details()->isVisibleTo(&details));
        EXPECT_EQ(details.lines(), c.lines);
    }
}

// A sync state's words and symbol on the capsule's wash of its colour, over
// the canvas and the card, light and dark.
TEST(RegistrySyncBadgeLook, EveryStatesWordsHoldFourAndAHalfToOneOnItsWash)
{
    for (const PatternSyncState state : allPatternSyncStates)
        for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark})
            for (const ThemeColour ground : {QuorlTheme::canvas, QuorlTheme::card}) {
                QColor wash = RegistrySyncBadge::fill(state).in(scheme);
                wash.setAlphaF(float(RegistrySyncBadge::washOpacity));
                const double ratio
                    = contrastRatio(RegistrySyncBadge::ink(state).in(scheme), laidOver(wash, ground.in(scheme)));
                EXPECT_GE(ratio, 4.5) << int(state) << (scheme == ColourScheme::dark ? " in dark" : " in light")
                                      << ": " << ratio;
            }
}

// The person's name and email come from the registry. On the account line
// they stand on one line: a line feed or control character in them broke
// it in two, and a long one widened the window to millions of pixels. In
// the controls a name of one line too long to wrap at words took seconds
// to lay out; it is wrapped anywhere there, keeping its text.
TEST_F(RegistryAccountViewsTest, TheRegistrysNameStaysOnOneLineAndWrapsAnywhereInTheControls)
{
    signInAs(testing::author);
    const std::vector<std::string> names = {
        "Ann Lee",
        "Ann\nLee\tand\x01\x1f co\x7f",
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d Ann\n\xd7\x9c\xd7\x99",
        std::string(longestWordWrappedLine + 1, 'x'),
    };
    for (const std::string &name : names) {
        identifyAs(name, name + "@example.com");
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *line = new RegistryAccountLine(library->account(), QStringLiteral("Publish to"));
        auto *controls = new RegistryAccountControls(*library);
        column->addWidget(line);
        column->addWidget(controls);
        window.resize(700, 300);
        window.show();
        QApplication::processEvents();
        EXPECT_LE(window.width(), 700) << name.substr(0, 20);

        const std::vector<std::pair<QLabel *, QString>> shown = {
            {line->primary(), QString::fromStdString(name)},
            {line->secondary(), QString::fromStdString(name + "@example.com")},
        };
        for (const auto &[label, exact] : shown) {
            EXPECT_EQ(label->text(), visiblePath(exact));
            EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), exact);
            EXPECT_LT(label->sizeHint().height(), 2 * label->fontMetrics().lineSpacing()) << name.substr(0, 20);
        }
        auto *state = qobject_cast<LongTextLabel *>(controls->stateText());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->text(), QString::fromStdString(name));
        EXPECT_EQ(state->wrapsAnywhere(), name.size() > std::size_t(longestWordWrappedLine)) << name.substr(0, 20);
    }
}

} // namespace
} // namespace quorl
