#include "app/conversations/conversation_runtime.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/conversation_header.h"
#include "conversations/views/conversation_state_pill.h"
#include "conversations/views/conversation_toolbar.h"
#include "conversations/views/transcript/subtask_cards.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "platform/theme/contrast.h"
#include "record/queries/stage_completion.h"
#include "support/user_input.h"
#include "support/views/assistive_rows.h"
#include "support/views/focus_ring_shown.h"
#include "support/views/markup_shown.h"
#include "support/views/view_fixture.h"
#include "widgets/cards/colour_swatches.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/elided_label.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <functional>

namespace quorl::testing {
namespace {

using namespace Qt::StringLiterals;

using Row = ConversationLifecycle::SubtaskRow;
using State = Row::State;

// The header of a developer conversation on a story of three subtasks, one
// approved, one waiting on the person's look and one to come, over a real
// migrated record.
class ConversationHeaderTest : public ViewFixture {
protected:
    ConversationLifecycleModel lifecycle{clock, reading()};
    Item story = addStory("Checkout");
    RoleConversation developer = addRoleConversation(ConversationRole::developer, ConversationAboutKind::story,
                                                     story.id, minutesAgo(60));
    Surface phone = addSurface("Phone");
    QUuid look;
    std::shared_ptr<ConversationRuntime> conversation;
    std::vector<InputPopoutTarget> opened;
    std::vector<std::unique_ptr<ConversationHeader>> shown;

    ConversationHeaderTest()
    {
        const Subtask cart = addSubtask(story.id, 0, "Cart", phone.id);
        const Subtask totals = addSubtask(story.id, 1, "Totals", phone.id);
        addSubtask(story.id, 2, "Receipt");
        Show approved = addShow(story.id, cart.id, phone.id, developer.id, minutesAgo(50));
        approved.verdict = ShowVerdict::approved;
        approved.verdictAt = minutesAgo(45);
        change(approved);
        look = addInput(InputKind::look, addShow(story.id, totals.id, phone.id, developer.id, minutesAgo(30)).id,
                        minutesAgo(30))
                   .id;
        conversation = std::make_shared<ConversationRuntime>(record(ConversationRole::developer, "Checkout"), clock);
    }

    Conversation record(ConversationRole role, const std::string &title)
    {
        Conversation saved = LifecycleRecordTest::conversation(role, subjectOf("story", story.id), minutesAgo(60),
                                                               projectRoot.string());
        saved.id = developer.id;
        saved.title = title;
        return saved;
    }
    void complete(StoryStage stage) { add(StageCompletion(Stage::story(stage), story.id, minutesAgo(40), Party::quorl())); }
    void load() { runTask(lifecycle.load(store, projectRoot, conversation->record(), conversation->record().id)); }

    ConversationHeader &header(ConversationHeader::Inputs inputs = {}, int width = 900)
    {
        auto *made = new ConversationHeader(clock, *conversation, lifecycle,
                                            [this](const InputPopoutTarget &target) { opened.push_back(target); },
                                            std::move(inputs));
        made->resize(width, made->heightForWidth(width));
        made->show();
        shown.emplace_back(made);
        return *made;
    }

    template<typename T = QWidget>
    static T *part(const QWidget &view, const char *name)
    {
        return view.findChild<T *>(QString::fromLatin1(name));
    }
    static bool visible(const QWidget &view, const char *name)
    {
        const QWidget *child = part(view, name);
        return child && child->isVisibleTo(&view);
    }
    static ConversationToolbarIcon *icon(const QWidget &view, const char *name)
    {
        return part<ConversationToolbarIcon>(view, name);
    }
    static QStringList controls(const QWidget &view)
    {
        QStringList names;
        for (const auto *each : part(view, "controls")->findChildren<ConversationToolbarIcon *>())
            names << each->objectName() + QLatin1Char(' ') + each->symbol() + QLatin1Char(' ') + each->toolTip()
                    + QStringLiteral(" / ") + each->accessibleName();
        return names;
    }
};

TEST_F(ConversationHeaderTest, TheRoleWordShowsUnlessItIsTheTitleTheRoleIsAdHocOrTheHeaderIsDocked)
{
    struct Case {
        ConversationRole role;
        const char *title;
        bool docked;
        const char *word;
    };
    const Case cases[] = {
        {ConversationRole::planner, "Checkout plan", false, "planner"},
        {ConversationRole::planner, "Planner", false, nullptr},
        {ConversationRole::planner, "PLANNER", false, nullptr},
        {ConversationRole::planner, "Checkout plan", true, nullptr},
        {ConversationRole::adhoc, "Ad hoc", false, nullptr},
        {ConversationRole::adhoc, "Checkout", false, nullptr},
        {ConversationRole::developer, "Checkout", false, "developer"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.title);
        conversation->setRecord(record(each.role, each.title));
        ConversationHeader::Inputs inputs;
        inputs.docked = each.docked;
        ConversationHeader &shownHeader = header(std::move(inputs));
        EXPECT_EQ(part<ElidedLabel>(shownHeader, "title")->text(), QString::fromUtf8(each.title));
        auto *chip = part<FactChip>(shownHeader, "role");
        ASSERT_EQ(chip != nullptr, each.word != nullptr);
        if (chip) {
            EXPECT_EQ(chip->look().text, QString::fromUtf8(each.word));
            EXPECT_EQ(chip->accessibleName(), QStringLiteral("Role: ") + QString::fromUtf8(each.word));
        }
    }
}

TEST_F(ConversationHeaderTest, TheStatePillDrawsEachStateAndAnErrorInItsOwnCapsule)
{
    struct Case {
        ConversationHeaderState state;
        const char *text;
        std::optional<StatusTone> tone;
    };
    const Case cases[] = {
        {ConversationHeaderState::idle, "Idle", StatusTone::plain},
        {ConversationHeaderState::working, "Working", StatusTone::working},
        {ConversationHeaderState::waitingOnYou, "Waiting on you", StatusTone::you},
        {ConversationHeaderState::question, "Question", StatusTone::you},
        {ConversationHeaderState::error, "Error", std::nullopt},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.text);
        ConversationHeader::Inputs inputs;
        inputs.state = each.state;
        inputs.statusLabel = QStringLiteral("Thinking…");
        ConversationHeader &shownHeader = header(std::move(inputs));
        auto *pill = part<ConversationStatePill>(shownHeader, "state");
        EXPECT_EQ(pill->accessibleName(), QStringLiteral("State: ") + QString::fromUtf8(each.text));
        EXPECT_EQ(pill->toolTip(), u"Thinking…"_s);
        auto *drawn = part<ChipView>(*pill, "pill");
        EXPECT_EQ(drawn->look().text, QString::fromUtf8(each.text));
        auto *status = qobject_cast<StatusPill *>(drawn);
        ASSERT_EQ(status != nullptr, each.tone.has_value());
        if (status) {
            EXPECT_EQ(status->tone(), *each.tone);
        } else {
            // The red of failures, in the form of it that reads on its tint.
            const QColor red = LifecycleStyle::destructive.in(ColourScheme::light);
            const QColor words = drawn->look().colour.in(ColourScheme::light);
            EXPECT_NEAR(words.hslHueF(), red.hslHueF(), 0.02);
            EXPECT_GE(contrastRatio(words, laidOver(faded(red, 0.14), Qt::white)), 4.5);
            EXPECT_EQ(drawn->look().fillOpacity, 0.14);
            EXPECT_EQ(drawn->height(), 18);
        }
    }
}

// A turn that failed is told on the state pill as an alert with its
// reason, once, when the state turns to an error.
TEST_F(ConversationHeaderTest, ATurnThatFailedIsToldAsAnAlertOnTheStatePill)
{
    testing::ToldNames told;
    const auto inputs = [&told](ConversationHeaderState state, const char *label) {
        ConversationHeader::Inputs made;
        made.state = state;
        made.statusLabel = QString::fromUtf8(label);
        made.announce = told.sink();
        return made;
    };
    ConversationHeader &shownHeader = header(inputs(ConversationHeaderState::working, "Thinking…"));
    shownHeader.setInputs(inputs(ConversationHeaderState::idle, ""));
    EXPECT_EQ(told.take(), QStringList()) << "a turn that ended well is told by its transcript";

    shownHeader.setInputs(inputs(ConversationHeaderState::working, "Thinking…"));
    shownHeader.setInputs(inputs(ConversationHeaderState::error, "Not logged in · Please run /login"));
    EXPECT_EQ(told.take(), QStringList{u"State: Error: Not logged in · Please run /login"_s});
    EXPECT_TRUE(told.alerted());
    EXPECT_EQ(part<ConversationStatePill>(shownHeader, "state")->accessibleName(),
              u"State: Error: Not logged in · Please run /login"_s);

    shownHeader.setInputs(inputs(ConversationHeaderState::error, "Not logged in · Please run /login"));
    EXPECT_EQ(told.take(), QStringList()) << "told once";
    EXPECT_FALSE(told.alerted());
}

TEST_F(ConversationHeaderTest, ControlsFollowTheGivenActions)
{
    const QString link = QStringLiteral("quorl-native-poc://chat/") + developer.id.toString(QUuid::WithoutBraces).toUpper();
    ConversationHeader &bare = header();
    EXPECT_EQ(controls(bare), QStringList{u"copyLink link Copy link · "_s + link + u" / Copy link"_s});

    int popOuts = 0;
    int closes = 0;
    ConversationHeader::Inputs inputs;
    inputs.popOut = [&] { ++popOuts; };
    inputs.close = [&] { ++closes; };
    ConversationHeader &full = header(std::move(inputs));
    EXPECT_EQ(controls(full), (QStringList{u"copyLink link Copy link · "_s + link + u" / Copy link"_s,
                                           u"popOut arrow.up.right.square Open in a new window / Pop out"_s,
                                           u"close xmark Close / Close"_s}));
    testing::mouseClick(icon(full, "popOut"), Qt::LeftButton);
    testing::mouseClick(icon(full, "close"), Qt::LeftButton);
    EXPECT_EQ(std::pair(popOuts, closes), std::pair(1, 1));
}

// A new state or status line draws the header anew, many times in a turn:
// the control standing where the focused one stood takes the focus as that
// one had it, ringed only where the keyboard had put it there, so the next
// Tab goes on from there.
TEST_F(ConversationHeaderTest, ANewStateKeepsTheFocusAtItsPlaceRingedOnlyWhereTheKeyboardHadPutIt)
{
    const FocusRing ring;
    load();
    struct Control {
        const char *name;
        std::function<QWidget *(const ConversationHeader &)> find;
    };
    const Control controls[] = {
        {"Copy link", [](const ConversationHeader &shown) { return icon(shown, "copyLink"); }},
        {"Close", [](const ConversationHeader &shown) { return icon(shown, "close"); }},
        {"the input chip", [](const ConversationHeader &shown) { return part<InputChipButton>(shown, "inputChip"); }},
    };
    struct Placing {
        const char *name;
        Qt::FocusReason reason;
        bool ringed;
    };
    const Placing placings[] = {{"a click", Qt::MouseFocusReason, false}, {"Tab", Qt::TabFocusReason, true}};
    const auto inputs = [](ConversationHeaderState state, const char *label) {
        ConversationHeader::Inputs made;
        made.state = state;
        made.statusLabel = QString::fromUtf8(label);
        made.popOut = [] {};
        made.close = [] {};
        return made;
    };
    for (const Control &control : controls)
        for (const Placing &placing : placings) {
            SCOPED_TRACE(std::string(control.name) + ", " + placing.name);
            ConversationHeader &shownHeader = header(inputs(ConversationHeaderState::working, "Thinking…"));
            QApplication::setActiveWindow(&shownHeader);
            ASSERT_TRUE(waitForWindowActive(&shownHeader));
            QWidget *focused = control.find(shownHeader);
            ASSERT_TRUE(focused);
            // The window, come forward, gave its first control the focus.
            if (QWidget *first = QApplication::focusWidget())
                first->clearFocus();
            focused->setFocus(placing.reason);
            shownHeader.setInputs(inputs(ConversationHeaderState::working, "Reading files…"));
            QApplication::processEvents();
            focused = control.find(shownHeader);
            EXPECT_EQ(QApplication::focusWidget(), focused);
            EXPECT_EQ(ring.ringed() == focused, placing.ringed);
            EXPECT_EQ(focused && paintsFocusRing(*focused), placing.ringed);
            shown.clear();
        }
}

TEST_F(ConversationHeaderTest, CopyingTheLinkMarksItCopiedForOneAndAHalfSecondsFromTheFirstCopy)
{
    ConversationHeader &shownHeader = header();
    ConversationToolbarIcon *copy = icon(shownHeader, "copyLink");
    const auto mark = [&] {
        return std::tuple(shownHeader.copied(), copy->symbol(), copy->accessibleName(), copy->tint().light);
    };
    using Mark = std::tuple<bool, QString, QString, QRgb>;
    const Mark plain{false, u"link"_s, u"Copy link"_s, QuorlTheme::ink.light};
    const Mark copied{true, u"checkmark"_s, u"Link copied"_s, LifecycleStyle::success.light};
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));

    testing::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("quorl-native-poc://chat/") + developer.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(mark(), copied);
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(mark(), copied);
    // A second copy does not hold the first one's reset back.
    testing::mouseClick(copy, Qt::LeftButton);
    clock.advance(std::chrono::milliseconds(499));
    EXPECT_EQ(mark(), copied);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(mark(), plain);
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(mark(), plain);

    // The mark survives a redraw of the header, and the reset still lands.
    testing::mouseClick(copy, Qt::LeftButton);
    conversation->setRecord(record(ConversationRole::developer, "Checkout, renamed"));
    ASSERT_TRUE(testing::waitFor([&] { return part<ElidedLabel>(shownHeader, "title")->text() == u"Checkout, renamed"_s; }));
    copy = icon(shownHeader, "copyLink");
    EXPECT_EQ(mark(), copied);
    clock.advance(ConversationHeader::copiedFor);
    EXPECT_EQ(mark(), plain);
}

TEST_F(ConversationHeaderTest, ATrailTakesTheTitlesPlaceAndANarrowHeaderMovesTheControlsBelow)
{
    ConversationHeader::Inputs inputs;
    inputs.close = [] {};
    ConversationHeader &wide = header(std::move(inputs), 900);
    EXPECT_TRUE(wide.oneLine());
    EXPECT_EQ(part(wide, "identity")->geometry().left(), 14);
    EXPECT_EQ(part(wide, "controls")->geometry().top(), 8);
    const QRect controlsBox = part(wide, "controls")->geometry();
    EXPECT_EQ(controlsBox.right(), 900 - 14 - 1);
    EXPECT_EQ(controlsBox.center().y(), part(wide, "identity")->geometry().center().y());

    inputs = {};
    inputs.close = [] {};
    ConversationHeader &narrow = header(std::move(inputs), 200);
    EXPECT_FALSE(narrow.oneLine());
    const QRect identity = part(narrow, "identity")->geometry();
    const QRect below = part(narrow, "controls")->geometry();
    EXPECT_EQ(below.top(), identity.bottom() + 1 + 6);
    EXPECT_EQ(below.right(), 200 - 14 - 1);
    EXPECT_GT(narrow.heightForWidth(200), wide.heightForWidth(900));

    // The desktop keeps its window buttons in the title bar: a trail gets
    // no room of its own beside them, only the tighter vertical inset.
    inputs = {};
    auto *trail = new QWidget;
    trail->setObjectName(QStringLiteral("trail"));
    trail->setFixedSize(240, 20);
    inputs.trail = trail;
    inputs.palette = ProjectPalette(std::string("#1e3a5f"));
    ConversationHeader &windowed = header(std::move(inputs), 900);
    EXPECT_EQ(part(windowed, "title"), nullptr);
    ASSERT_TRUE(visible(windowed, "trail"));
    EXPECT_EQ(trail->mapTo(&windowed, QPoint(0, 0)).x(), 14);
    EXPECT_EQ(part(windowed, "controls")->geometry().top(), 4);
    EXPECT_EQ(windowed.grab().toImage().pixelColor(2, 2), QColor(0x1e3a5f));
    // On the project's dark colour the pill and chips are drawn as in the
    // dark appearance.
    EXPECT_EQ(schemeOf(part(windowed, "state")->palette()), ColourScheme::dark);
    // The trail outlives a redraw.
    conversation->setRecord(record(ConversationRole::developer, "Another title"));
    ASSERT_TRUE(testing::waitFor([&] { return visible(windowed, "trail"); }));
    EXPECT_EQ(trail->parentWidget()->objectName(), u"identity"_s);
}

TEST_F(ConversationHeaderTest, SubtaskCardsShowOnlyWhileTheStoryStandsInItsSubtasksStage)
{
    // No story: no section.
    ConversationHeader &none = header();
    EXPECT_EQ(part(none, "story"), nullptr);

    // Drafted: the subtasks stage is current, and the cards show.
    complete(StoryStage::draft);
    load();
    ASSERT_TRUE(lifecycle.facts() && lifecycle.facts()->story);
    ASSERT_TRUE(visible(none, "story")) << "the header follows the facts";
    ASSERT_TRUE(visible(none, "stageBar"));
    ASSERT_TRUE(visible(none, "subtasks"));
    auto *chip = part<InputChipButton>(none, "inputChip");
    ASSERT_TRUE(chip);
    QStringList cards;
    for (const auto *card : part(none, "subtasks")->findChildren<QWidget *>(QStringLiteral("subtask")))
        cards << card->accessibleName() + QStringLiteral(" / ") + card->accessibleDescription();
    EXPECT_EQ(cards, (QStringList{u"1 · Cart / Approved"_s, u"2 · Totals / Your look"_s, u"3 · Receipt / To come"_s}));
    EXPECT_EQ(part(none, "subtasks")->accessibleName(), u"Subtasks"_s);

    // Only a card naming an input opens it, in the conversation's project
    // or its workflow project when it has one.
    const auto cardAt = [&](int index) {
        return part(none, "subtasks")->findChildren<QWidget *>(QStringLiteral("subtask")).at(index);
    };
    testing::mouseClick(cardAt(0), Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    testing::mouseClick(cardAt(1), Qt::LeftButton);
    Conversation moved = conversation->record();
    moved.workflowProject = "/home/ann/shop-work";
    const QPointer<QWidget> before = cardAt(1);
    conversation->setRecord(moved);
    ASSERT_TRUE(testing::waitFor([&] { return !before; }));
    testing::mouseClick(cardAt(1), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<InputPopoutTarget>{{projectRoot.string(), look},
                                                       {"/home/ann/shop-work", look}}));
    // The keyboard reaches and presses that card as the mouse does, and a
    // screen reader hears a button; the others take no stop.
    for (int index = 0; index < 3; ++index) {
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(cardAt(index));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role() == QAccessible::Button, index == 1) << index;
        EXPECT_EQ(bool(cardAt(index)->focusPolicy() & Qt::TabFocus), index == 1) << index;
    }
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
        testing::keyClick(cardAt(1), key);
    EXPECT_EQ(opened.size(), 4u);

    // In the build stage the bar and chip stay, the cards go.
    conversation->setRecord(record(ConversationRole::developer, "Checkout"));
    complete(StoryStage::subtasks);
    load();
    ASSERT_TRUE(visible(none, "stageBar"));
    EXPECT_FALSE(visible(none, "subtasks"));
}

TEST_F(ConversationHeaderTest, ASubtaskAndATitleWrittenLikeMarkupShowAsWritten)
{
    // What an agent may write: Qt would draw it bold and read the image's
    // file, on the main thread, wherever it takes the text for markup.
    const std::string written = "<b>Refund</b> <img src=\"/nowhere/agent.png\">";
    addSubtask(story.id, 3, written, phone.id);
    conversation->setRecord(record(ConversationRole::developer, written));
    complete(StoryStage::draft);
    load();
    ConversationHeader &shownHeader = header();
    ASSERT_TRUE(visible(shownHeader, "subtasks"));
    EXPECT_EQ(markupShownUnder(shownHeader, QString::fromStdString(written)).join(u"; "_s).toStdString(), "");
    EXPECT_EQ(toolTipsShowing(shownHeader, QString::fromStdString(written)), 2) << "the title and the subtask's card";
}

TEST(SubtaskCardsLook, EveryWaitingKindButADirectionReadsAsALook)
{
    struct Case {
        State state;
        std::optional<InputKind> owed;
        const char *symbol;
        const char *word;
        ThemeColour tint;
        double fill;
    };
    const Case cases[] = {
        {State::yours, InputKind::look, "eye", "Your look", LifecycleStyle::amberLine, 0.09},
        {State::yours, InputKind::direction, "safari", "Your direction", LifecycleStyle::amberLine, 0.09},
        {State::yours, InputKind::answer, "bubble.left", "Your look", LifecycleStyle::amberLine, 0.09},
        {State::yours, InputKind::greenLight, "hand.raised", "Your look", LifecycleStyle::amberLine, 0.09},
        {State::yours, InputKind::investigate, "magnifyingglass", "Your look", LifecycleStyle::amberLine, 0.09},
        {State::yours, InputKind::signOff, "signature", "Your look", LifecycleStyle::amberLine, 0.09},
        {State::yours, InputKind::housekeeping, "person.badge.gearshape", "Your look", LifecycleStyle::amberLine,
         0.09},
        {State::approved, std::nullopt, "checkmark", "Approved", LifecycleStyle::success, 0.09},
        {State::next, std::nullopt, "circle", "Next", LifecycleStyle::blue, 0.09},
        {State::toCome, std::nullopt, "circle.dotted", "To come", LifecycleStyle::mutedForeground, 0.04},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.symbol);
        const SubtaskCards::Look look = SubtaskCards::look(Row{"Cart", each.state, each.owed, "", std::nullopt});
        EXPECT_EQ(look.symbol, QString::fromUtf8(each.symbol));
        EXPECT_EQ(look.word, QString::fromUtf8(each.word));
        EXPECT_EQ(look.tint.light, each.tint.light);
        EXPECT_EQ(look.tint.dark, each.tint.dark);
        EXPECT_EQ(look.fillOpacity, each.fill);
    }
}

TEST(SubtaskCardsLook, EachStatesWordReadsOnItsCardInItsTintsHueLightAndDark)
{
    for (const State state : {State::yours, State::approved, State::next, State::toCome}) {
        const Row row{"Cart", state, std::nullopt, "", std::nullopt};
        const SubtaskCards::Look look = SubtaskCards::look(row);
        const ThemeColour word = SubtaskCards::words(row, std::nullopt).word;
        for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark}) {
            SCOPED_TRACE(look.word.toStdString() + (scheme == ColourScheme::dark ? " in dark" : " in light"));
            // The card's field as it paints it, over the header's surface.
            const QColor field = laidOver(faded(look.tint.in(scheme), look.fillOpacity), QuorlTheme::card.in(scheme));
            EXPECT_GE(contrastRatio(word.in(scheme), field), 4.5);
            if (look.tint.in(scheme).hslSaturationF() > 0.1)
                EXPECT_NEAR(word.in(scheme).hslHueF(), look.tint.in(scheme).hslHueF(), 0.02);
        }
    }
}

// On a project's colour the cards lie on the header's fill: the name and
// the state's word read on each card's field there, in both appearances of
// the header, for every colour a project can take.
TEST(SubtaskCardsLook, TheNameAndWordReadOnTheirCardOverEveryProjectColour)
{
    for (const ColourSwatches::Swatch &swatch : ColourSwatches::swatches()) {
        const ProjectPalette ground(swatch.value);
        for (const State state : {State::yours, State::approved, State::next, State::toCome}) {
            const Row row{"Cart", state, std::nullopt, "", std::nullopt};
            const SubtaskCards::Look look = SubtaskCards::look(row);
            const SubtaskCards::Words words = SubtaskCards::words(row, ground);
            const ColourScheme scheme = ground.dark ? ColourScheme::dark : ColourScheme::light;
            SCOPED_TRACE(std::string(swatch.name) + ", " + look.word.toStdString());
            const QColor field = laidOver(faded(look.tint.in(scheme), look.fillOpacity), ground.background);
            EXPECT_GE(contrastRatio(words.name.in(scheme), field), 4.5);
            EXPECT_GE(contrastRatio(words.word.in(scheme), field), 4.5);
        }
    }
}

// The header hands its project's colours to the cards it shows.
TEST_F(ConversationHeaderTest, OnAProjectsColourTheSubtaskNamesTakeTheHeadersWords)
{
    complete(StoryStage::draft);
    load();
    // Green: a dark fill by the luminance rule, on which black words read.
    const ProjectPalette green(std::string("#16a34a"));
    ConversationHeader::Inputs inputs;
    inputs.palette = green;
    ConversationHeader &shownHeader = header(std::move(inputs));
    const QList<ElidedLabel *> names = shownHeader.findChildren<ElidedLabel *>(QStringLiteral("name"));
    ASSERT_EQ(names.size(), 3);
    for (const ElidedLabel *name : names)
        EXPECT_GE(contrastRatio(name->colour().in(name->palette()), green.background), 4.5)
            << name->text().toStdString();
}

} // namespace
} // namespace quorl::testing
