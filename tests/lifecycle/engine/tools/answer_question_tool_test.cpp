#include "conversation_tools_fixture.h"

#include "record/types/input.h"
#include "record/queries/person_queries.h"
#include "record/types/question.h"
#include "record/operations/question_operations.h"

namespace quorl::testing {
namespace {

class AnswerQuestionToolTest : public ConversationToolsTest {
protected:
    Question asked(const QUuid &from, QuestionRoute route, std::optional<QUuid> target,
                   std::string text = "Keep the loaves?")
    {
        return runTask(store().perform([=](StoreSession &s) {
            return ask(s, text, std::nullopt, {}, std::nullopt, route, from, target, std::nullopt, std::nullopt);
        }));
    }
    std::vector<Input> openInputs(const QUuid &question) const
    {
        return runTask(store().perform([question](StoreSession &s) { return inputsAbout(s, question, true); }));
    }
};

JSONValue answering(const Question &question, std::optional<std::string> answer, JSONValue toPerson = nullptr)
{
    JSONValue arguments = JSONValue::makeObject({{"question_id", storedUUID(question.id)}});
    if (answer)
        arguments.set("answer", *answer);
    if (!toPerson.isNull())
        arguments.set("to_person", std::move(toPerson));
    return arguments;
}

TEST_F(AnswerQuestionToolTest, ARoutedQuestionIsAnsweredOrTakenToThePersonOnceByItsOwner)
{
    const Conversation asker = member(ConversationRole::developer);
    const Conversation owner = member(ConversationRole::coordinator);
    const Conversation manager = member(ConversationRole::projectManager);
    const QUuid gone = QUuid::createUuid();
    open();
    row(asker);
    row(owner);
    row(manager);
    row(gone, ConversationRole::developer);
    const Question plain = asked(asker.id, QuestionRoute::coordinator, owner.id, "Keep the loaves\n  overnight?");
    const Question passed = asked(asker.id, QuestionRoute::coordinator, owner.id);
    const Question fallen = asked(asker.id, QuestionRoute::coordinator, owner.id);
    runTask(store().perform([&](StoreSession &s) { return questionFallsToPerson(s, fallen.id, asker.id, {}); }));
    const Question elsewhere = asked(asker.id, QuestionRoute::projectManager, manager.id);
    const Question personal = asked(asker.id, QuestionRoute::person, std::nullopt);
    const Question done = asked(asker.id, QuestionRoute::coordinator, owner.id);
    runTask(store().perform(
        [&](StoreSession &s) { return answerQuestion(s, done.id, "Yes.", Party::conversation(owner.id)); }));
    const Question orphaned = asked(gone, QuestionRoute::coordinator, owner.id);

    JSONValue byPrefix = answering(plain, "Keep them.");
    byPrefix.set("question_id", storedUUID(plain.id).substr(0, 8));
    const auto answers = run({{owner, "answer_question", byPrefix},
                              {owner, "answer_question", answering(passed, "They asked before.", true)},
                              {owner, "answer_question", answering(passed, std::nullopt, true)},
                              {owner, "answer_question", answering(passed, "No.")},
                              {owner, "answer_question", answering(fallen, std::nullopt, true)},
                              {owner, "answer_question", answering(fallen, "No.", false)},
                              {owner, "answer_question", answering(elsewhere, "No.")},
                              {owner, "answer_question", answering(elsewhere, std::nullopt, true)},
                              {manager, "answer_question", answering(personal, "No.")},
                              {owner, "answer_question", answering(done, "No.")},
                              {owner, "answer_question", answering(done, std::nullopt, true)},
                              {owner, "answer_question", answering(orphaned, "Later.")},
                              {owner, "answer_question", answering(plain, "x", "yes")}});

    const auto id = [](const Question &q) { return storedUUID(q.id); };
    const auto withPerson = [&](const Question &q) {
        return "answer_question: question " + id(q) + " is with the person now; their answer comes to you and to the "
               "asker, so neither of you asks or answers it again.";
    };
    const auto routedAway = [&](const Question &q) {
        return "Question " + id(q) + " was routed to another conversation; its owner answers it.";
    };
    const auto refused = [](const std::string &sentence) { return JSONValue::makeObject({{"error", sentence}}); };
    const auto answered = [&](const Question &q, bool delivered) {
        return JSONValue::makeObject({{"question", id(q)}, {"answered", true}, {"delivered", delivered}});
    };
    const auto inputs = openInputs(passed.id);
    ASSERT_EQ(inputs.size(), 1u);
    const std::vector<std::pair<const char *, JSONValue>> expected{
        {"answered, by an id prefix", answered(plain, true)},
        {"taken to the person",
         JSONValue::makeObject({{"question", id(passed)},
                                {"input", storedUUID(inputs.front().id)},
                                {"route", "person"},
                                {"note", "The asker's question is with the person now, asked once; their answer "
                                         "comes to you and to the asker. Do not ask them anything about it yourself, "
                                         "and do not answer it."}})},
        {"taken twice", refused(withPerson(passed))},
        {"answered after taking it", refused(withPerson(passed))},
        {"taken while another's input waits",
         refused("answer_question: question " + id(fallen)
                 + " already waits on the person; answer it, which closes theirs, or leave it with them.")},
        {"answered while another's input waits", answered(fallen, true)},
        {"another conversation's, answered", refused(routedAway(elsewhere))},
        {"another conversation's, taken", refused(routedAway(elsewhere))},
        {"the person's own", refused(routedAway(personal))},
        {"already answered", refused("This question is already answered.")},
        {"already answered, taken", refused("This question is already answered.")},
        {"an asker no longer open", answered(orphaned, false)},
        {"to_person not a flag", refused("answer_question: to_person must be true or false.")},
    };
    ASSERT_EQ(answers.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n)
        EXPECT_EQ(answers[n], expected[n].second) << expected[n].first << ": " << answers[n].encode();

    EXPECT_TRUE(openInputs(fallen.id).empty());
    EXPECT_EQ(runTask(store().fetch<Question>(fallen.id))->answer, "No.");
    EXPECT_EQ(runTask(store().fetch<Question>(passed.id))->context, "They asked before.");
    EXPECT_EQ(runTask(store().fetch<Question>(plain.id))->answeredBy, Party::conversation(owner.id));

    std::vector<std::string> envelopes;
    for (const std::string &text : turns(asker.id))
        envelopes.push_back(text);
    const std::string from = "<quorl-agent-message from=\"" + lower(owner.id);
    ASSERT_EQ(envelopes.size(), 3u);
    EXPECT_EQ(envelopes[0], from + "\" kind=\"answer\" title=\"Coordinator\">\nThe answer to your question " + id(plain)
                                + ":\n\n> Keep the loaves \u00b7 overnight?\n\nKeep them.\n</quorl-agent-message>");
    EXPECT_EQ(envelopes[1], from + "\" kind=\"passed\" title=\"Coordinator\">\nThe coordinator took your question "
                                + id(passed) + " to the person:\n\n> Keep the loaves?\n\nIt is the one question they "
                                "are asked about this, and their answer comes to you. Do not ask them about it "
                                "yourself meanwhile.\n</quorl-agent-message>");
    EXPECT_TRUE(envelopes[2].starts_with(from + "\" kind=\"answer\""));
}

} // namespace
} // namespace quorl::testing
