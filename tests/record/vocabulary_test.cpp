#include "record/setup/setup_part.h"
#include "record/types/stage.h"
#include "record/vocabulary/vocabulary_conversations.h"
#include "record/vocabulary/vocabulary_history.h"
#include "record/vocabulary/vocabulary_proof.h"
#include "record/vocabulary/vocabulary_requests.h"
#include "record/vocabulary/vocabulary_work.h"

#include <gtest/gtest.h>

#include <set>

namespace quorl {
namespace {

// An enum counts as a stored word list only where its words are declared:
// otherwise a call such as rawValue(section) for an enum with an overload of
// its own out of sight would take the template and fail only at the link.
enum class UndeclaredWords { first, second };
static_assert(!StoreEnum<UndeclaredWords>);
static_assert(StoreEnum<StoryStage>);
static_assert(StoreEnum<Provider>);

struct WordList {
    const char *name;
    const std::vector<std::string_view> &rawValues;
    std::size_t count;
    std::string_view first;
    std::string_view last;
};

// Every stored word list with the size and ends its column's values have;
// the texts are what existing records hold, so none may move.
const WordList wordLists[] = {
    {"EventKind", storeEnumRawValues<EventKind>(), 32, "stage_completed", "released"},
    {"EventSubjectKind", storeEnumRawValues<EventSubjectKind>(), 20, "item", "deployment"},
    {"StretchKind", storeEnumRawValues<StretchKind>(), 9, "working", "stopped"},
    {"StretchSubjectKind", storeEnumRawValues<StretchSubjectKind>(), 5, "conversation", "release"},
    {"ConversationRole", storeEnumRawValues<ConversationRole>(), 8, "project_manager", "adhoc"},
    {"ConversationAboutKind", storeEnumRawValues<ConversationAboutKind>(), 4, "item", "release"},
    {"Provider", storeEnumRawValues<Provider>(), 2, "codex", "claude"},
    {"InputKind", storeEnumRawValues<InputKind>(), 7, "look", "housekeeping"},
    {"InputAboutKind", storeEnumRawValues<InputAboutKind>(), 5, "show", "finding"},
    {"InputVerdict", storeEnumRawValues<InputVerdict>(), 11, "approved", "dismiss"},
    {"QuestionRoute", storeEnumRawValues<QuestionRoute>(), 3, "person", "project_manager"},
    {"OptionAboutKind", storeEnumRawValues<OptionAboutKind>(), 2, "show", "question"},
    {"NoteAboutKind", storeEnumRawValues<NoteAboutKind>(), 3, "item", "release"},
    {"FindingKind", storeEnumRawValues<FindingKind>(), 3, "cleanup", "setup"},
    {"FindingStatus", storeEnumRawValues<FindingStatus>(), 4, "open", "dismissed"},
    {"SetupPart", storeEnumRawValues<SetupPart>(), 8, "readme", "queue"},
    {"ScopeKind", storeEnumRawValues<ScopeKind>(), 2, "app", "feature"},
    {"TestStatus", storeEnumRawValues<TestStatus>(), 3, "discovered", "retired"},
    {"GateKind", storeEnumRawValues<GateKind>(), 5, "story", "test"},
    {"GateSubjectKind", storeEnumRawValues<GateSubjectKind>(), 5, "story", "test"},
    {"GateRequester", storeEnumRawValues<GateRequester>(), 3, "developer", "quorl"},
    {"GateResult", storeEnumRawValues<GateResult>(), 3, "green", "aborted"},
    {"TestResult", storeEnumRawValues<TestResult>(), 3, "passed", "skipped"},
    {"SurfaceKind", storeEnumRawValues<SurfaceKind>(), 5, "phone", "debug"},
    {"ShowVerdict", storeEnumRawValues<ShowVerdict>(), 4, "approved", "redirect"},
    {"InstallResult", storeEnumRawValues<InstallResult>(), 3, "installing", "failed"},
    {"ItemPriority", storeEnumRawValues<ItemPriority>(), 4, "unsorted", "high"},
    {"ItemSourceKind", storeEnumRawValues<ItemSourceKind>(), 5, "errors", "story"},
    {"Resolution", storeEnumRawValues<Resolution>(), 3, "story", "wont_do"},
    {"PrototypeWish", storeEnumRawValues<PrototypeWish>(), 3, "optional", "none"},
    {"ItemShape", storeEnumRawValues<ItemShape>(), 2, "story", "epic"},
    {"PrototypeMode", storeEnumRawValues<PrototypeMode>(), 2, "scratch", "worktree"},
    {"StageSubjectKind", storeEnumRawValues<StageSubjectKind>(), 3, "story", "release"},
    {"EnvironmentMode", storeEnumRawValues<EnvironmentMode>(), 3, "checkout", "scratch"},
    {"EnvironmentStatus", storeEnumRawValues<EnvironmentStatus>(), 4, "creating", "removed"},
    {"EnvironmentUserKind", storeEnumRawValues<EnvironmentUserKind>(), 4, "item", "release"},
    {"ReleaseKind", storeEnumRawValues<ReleaseKind>(), 3, "major", "maintenance"},
    {"ReleaseDeploys", storeEnumRawValues<ReleaseDeploys>(), 2, "word", "green"},
    {"StoryStage", storeEnumRawValues<StoryStage>(), 6, "draft", "merged"},
    {"EpicStage", storeEnumRawValues<EpicStage>(), 5, "proposal", "retro"},
    {"ReleaseStage", storeEnumRawValues<ReleaseStage>(), 5, "planned", "released"},
};

bool isLowerSnakeCase(std::string_view text)
{
    if (text.empty() || text.front() == '_' || text.back() == '_')
        return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || c == '_'))
            return false;
    return true;
}

TEST(Vocabulary, EveryWordListHasDistinctLowerSnakeCaseTextsInItsOrder)
{
    EXPECT_EQ(std::size(wordLists), 41u);
    for (const WordList &list : wordLists) {
        SCOPED_TRACE(list.name);
        ASSERT_EQ(list.rawValues.size(), list.count);
        EXPECT_EQ(list.rawValues.front(), list.first);
        EXPECT_EQ(list.rawValues.back(), list.last);
        const std::set<std::string_view> distinct(list.rawValues.begin(), list.rawValues.end());
        EXPECT_EQ(distinct.size(), list.count);
        for (const std::string_view raw : list.rawValues)
            EXPECT_TRUE(isLowerSnakeCase(raw)) << raw;
    }
}

TEST(Vocabulary, ConstructionFromTextIsExact)
{
    EXPECT_EQ(fromRawValue<Resolution>("wont_do"), Resolution::wontDo);
    for (const char *near : {"wontDo", "wont do", "Wont_do", " wont_do", "wont_do ", ""})
        EXPECT_EQ(fromRawValue<Resolution>(near), std::nullopt) << near;
    EXPECT_EQ(fromRawValue<StretchKind>("quorl_closed"), StretchKind::quorlClosed);
    EXPECT_EQ(fromRawValue<StretchKind>("quorlClosed"), std::nullopt);
    EXPECT_EQ(fromRawValue<ConversationRole>("project_manager"), ConversationRole::projectManager);
    EXPECT_EQ(fromRawValue<ConversationRole>("projectManager"), std::nullopt);
    EXPECT_EQ(rawValue(EventKind::rePlan), "re_plan");
    EXPECT_EQ(rawValue(EventKind::environmentClosed), "environment_closed");
    EXPECT_EQ(rawValue(EventSubjectKind::gateRun), "gate_run");
    EXPECT_EQ(rawValue(FindingKind::optimisation), "optimisation");
    EXPECT_EQ(rawValue(InputKind::greenLight), rawValue(InputVerdict::greenLight));
    EXPECT_EQ(rawValue(InputKind::signOff), "sign_off");
    EXPECT_EQ(rawValue(InputVerdict::signedOff), "signed_off");
}

TEST(Vocabulary, RecordListsOfTheProtocolKeepItsTexts)
{
    for (const Provider provider : allProviders())
        EXPECT_EQ(fromRawValue<Provider>(rawValue(provider)), provider);
    for (const ConversationRole role : allConversationRoles())
        EXPECT_EQ(fromRawValue<ConversationRole>(rawValue(role)), role);
    EXPECT_EQ(allCases<Provider>(), (std::vector<Provider>{Provider::codex, Provider::claude}));
}

TEST(Vocabulary, SQLOfAWordIsItsTextAndOfNoWordNull)
{
    EXPECT_EQ(sql(Resolution::wontDo), SQLValue("wont_do"));
    EXPECT_EQ(sql(std::optional<Resolution>()), SQLValue());
    EXPECT_EQ(sql(std::optional<ItemShape>(ItemShape::epic)), SQLValue("epic"));
}

TEST(Vocabulary, InputKindsFixTheirSubjectAndVerdicts)
{
    using V = InputVerdict;
    struct Case {
        InputKind kind;
        InputAboutKind about;
        std::vector<V> verdicts;
    };
    const Case cases[] = {
        {InputKind::look, InputAboutKind::show, {V::approved, V::sentBack}},
        {InputKind::direction, InputAboutKind::show, {V::directionRight, V::redirect}},
        {InputKind::answer, InputAboutKind::question, {V::answered}},
        {InputKind::greenLight, InputAboutKind::epic, {V::greenLight, V::sentBack}},
        {InputKind::investigate, InputAboutKind::item, {V::investigate, V::wontDo}},
        {InputKind::signOff, InputAboutKind::item, {V::signedOff, V::sentBack, V::wontDo}},
        {InputKind::housekeeping, InputAboutKind::finding, {V::doIt, V::dismiss}},
    };
    ASSERT_EQ(std::size(cases), allCases<InputKind>().size());
    std::set<V> answering;
    for (const Case &c : cases) {
        SCOPED_TRACE(rawValue(c.kind));
        EXPECT_EQ(aboutKind(c.kind), c.about);
        EXPECT_EQ(verdicts(c.kind), c.verdicts);
        answering.insert(c.verdicts.begin(), c.verdicts.end());
    }
    EXPECT_EQ(answering.size(), allCases<V>().size());
}

TEST(Vocabulary, ShowVerdictsAreTheFirstInputVerdicts)
{
    for (const ShowVerdict verdict : allCases<ShowVerdict>())
        EXPECT_EQ(rawValue(verdict), rawValue(static_cast<InputVerdict>(verdict)));
    std::vector<ShowVerdict> signing;
    for (const ShowVerdict verdict : allCases<ShowVerdict>())
        if (signsOff(verdict))
            signing.push_back(verdict);
    EXPECT_EQ(signing, (std::vector<ShowVerdict>{ShowVerdict::approved, ShowVerdict::directionRight}));
}

TEST(Vocabulary, GateKindsProveTheSubjectOfTheirName)
{
    for (const GateKind kind : allCases<GateKind>())
        EXPECT_EQ(rawValue(subjectKind(kind)), rawValue(kind));
    EXPECT_EQ(subjectKind(GateKind::test), GateSubjectKind::test);
}

TEST(Vocabulary, SetupPartsHaveTitlesAndPages)
{
    struct Case {
        SetupPart part;
        std::string_view title;
        std::string_view page;
    };
    const Case cases[] = {
        {SetupPart::readme, "README", "readme"},
        {SetupPart::patterns, "Patterns and principles", ".quorl \u00B7 docs"},
        {SetupPart::scopes, "Scopes", "settings"},
        {SetupPart::tests, "Tests and gates", "tests"},
        {SetupPart::surfaces, "Surfaces", "surfaces"},
        {SetupPart::environments, "Environments", "environments"},
        {SetupPart::scans, "Scans", "settings"},
        {SetupPart::queue, "Queue", "settings"},
    };
    ASSERT_EQ(std::size(cases), allCases<SetupPart>().size());
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        EXPECT_EQ(allCases<SetupPart>()[index], cases[index].part);
        EXPECT_EQ(title(cases[index].part), cases[index].title);
        EXPECT_EQ(page(cases[index].part), cases[index].page);
    }
}

TEST(Vocabulary, ReleaseKindTitlesCapitaliseTheStoredText)
{
    EXPECT_EQ(title(ReleaseKind::major), "Major");
    EXPECT_EQ(title(ReleaseKind::minor), "Minor");
    EXPECT_EQ(title(ReleaseKind::maintenance), "Maintenance");
}

} // namespace
} // namespace quorl
