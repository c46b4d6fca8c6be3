#include "conversations/conversation_view_rules.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace Rules = ConversationViewRules;

TEST(ConversationViewRulesTest, PlaceholderPutsTheVerdictBeingWrittenBeforeTheRole)
{
    struct Case {
        std::optional<InputVerdict> writing;
        ConversationRole role;
        Provider provider;
        std::string expected;
    };
    const std::vector<Case> cases{
        {InputVerdict::redirect, ConversationRole::developer, Provider::claude, "Which way instead?"},
        {InputVerdict::sentBack, ConversationRole::adhoc, Provider::codex, "What should change?"},
        // A verdict the composer writes no words for falls through to the role.
        {InputVerdict::approved, ConversationRole::adhoc, Provider::claude, "Message Claude…"},
        {std::nullopt, ConversationRole::adhoc, Provider::codex, "Message Codex…"},
        {std::nullopt, ConversationRole::projectManager, Provider::claude, "Ask the project manager"},
        {std::nullopt, ConversationRole::patternChecker, Provider::claude, "Message the pattern checker…"},
        {std::nullopt, ConversationRole::releaseAgent, Provider::codex, "Message the release agent…"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.expected);
        EXPECT_EQ(Rules::placeholder(test.writing, test.role, test.provider), test.expected);
    }
}

TEST(ConversationViewRulesTest, EveryAuraHasItsHeaderStateAndInputColour)
{
    struct Case {
        ConversationAuraState aura;
        ConversationHeaderState header;
        ThemeColour background;
        bool glow;
    };
    using A = ConversationAuraState;
    using H = ConversationHeaderState;
    const std::vector<Case> cases{
        {A::idle, H::idle, QuorlTheme::canvas, false},
        {A::working, H::working, QuorlTheme::inputWorking, true},
        {A::runningCommands, H::working, QuorlTheme::inputScript, true},
        {A::backgroundTasks, H::working, QuorlTheme::inputScript, true},
        {A::waiting, H::working, QuorlTheme::canvas, false},
        {A::needsAnswer, H::question, QuorlTheme::inputAttention, false},
        {A::needsAttention, H::waitingOnYou, QuorlTheme::inputAttention, false},
        {A::review, H::waitingOnYou, QuorlTheme::inputReview, false},
        {A::error, H::error, QuorlTheme::inputError, false},
        {A::interrupted, H::idle, QuorlTheme::canvas, false},
    };
    ASSERT_EQ(cases.size(), allConversationAuraStates().size());
    for (const Case &test : cases) {
        SCOPED_TRACE(std::string(rawValue(test.aura)));
        EXPECT_EQ(Rules::headerState(test.aura), test.header);
        EXPECT_EQ(inputBackground(test.aura).light, test.background.light);
        EXPECT_EQ(inputBackground(test.aura).dark, test.background.dark);
        EXPECT_EQ(showsWorkingGlow(test.aura), test.glow);
        // A waiting review shows in every state but an answer asked for or
        // a failure.
        const bool keeps = test.aura == A::needsAnswer || test.aura == A::error;
        EXPECT_EQ(withReview(test.aura, true), keeps ? test.aura : A::review);
        EXPECT_EQ(withReview(test.aura, false), test.aura);
    }
    EXPECT_EQ(Rules::statusLabel(A::review, "Idle"), "Ready for review");
    EXPECT_EQ(Rules::statusLabel(A::working, "Thinking"), "Thinking");
}

TEST(ConversationViewRulesTest, EditorDragsStayBetweenTheLimitsAndStartWhereTheLastLeft)
{
    struct Case {
        std::optional<double> start;
        double translation;
        double height;
    };
    const std::vector<Case> cases{
        {std::nullopt, -300, 240}, {std::nullopt, 0, 62},  {std::nullopt, -40, 102}, {std::nullopt, 100, 44},
        {240, 50, 190},            {190, -10, 200},        {44, -196, 240},          {100, 56, 44},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.translation);
        EXPECT_EQ(Rules::resizedEditorHeight(test.start, test.translation), test.height);
    }
}

TEST(ConversationViewRulesTest, SendFaceAndEmptyTranscriptFollowTheirState)
{
    const std::string verdictHelp = "Writes your verdict and these words to the record";
    EXPECT_EQ(Rules::sendFace(std::nullopt),
              (Rules::SendFace{"Send", "arrow.up",
                               "The agent picks up follow-ups at its next natural boundary without interrupting "
                               "current work"}));
    EXPECT_EQ(Rules::sendFace(InputVerdict::sentBack),
              (Rules::SendFace{"Send back", "arrow.uturn.backward", verdictHelp}));
    EXPECT_EQ(Rules::sendFace(InputVerdict::redirect), (Rules::SendFace{"Redirect", "arrow.uturn.backward", verdictHelp}));

    EXPECT_EQ(Rules::emptyTitle(true, true), "Loading conversation…");
    EXPECT_EQ(Rules::emptyTitle(false, true), "History unavailable");
    EXPECT_EQ(Rules::emptyTitle(false, false), "Start a conversation");
    EXPECT_EQ(Rules::emptyDetail("/home/ann/Shop"), "Work in Shop");
    EXPECT_EQ(Rules::emptyDetail("/home/ann/Shop/"), "Work in Shop");

    // A relative project folder is no place to read images from.
    EXPECT_EQ(Rules::imageRoots("/home/ann/Shop", "/state/Attachments"),
              (std::vector<std::filesystem::path>{"/home/ann/Shop", "/state/Attachments"}));
    EXPECT_EQ(Rules::imageRoots("Shop", "/state/Attachments"),
              (std::vector<std::filesystem::path>{"/state/Attachments"}));
    EXPECT_EQ(Rules::assistantName(Provider::codex), "Codex");
    EXPECT_EQ(Rules::assistantName(Provider::claude), "Claude");
}

} // namespace
} // namespace quorl::testing
