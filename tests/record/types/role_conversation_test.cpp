#include "record/types/role_conversation.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

RoleConversation conversationAbout(std::optional<ConversationAboutKind> kind, std::optional<QUuid> id)
{
    return RoleConversation(ConversationRole::developer, kind, id, Provider::claude, std::nullopt,
                            at("2026-03-04T10:00:00.000Z"));
}

TEST(RoleConversation, RoundTripsThroughItsRow)
{
    RoleConversation full(ConversationRole::releaseAgent, ConversationAboutKind::release, QUuid::createUuid(),
                          Provider::codex, "session-1", at("2026-03-04T10:00:00.000Z"), at("2026-03-04T11:00:00.000Z"),
                          at("2026-03-04T10:30:00.000Z"));
    full = stampedSample(full);
    EXPECT_EQ(RoleConversation::schema.decode(storedRow(full)), full);
    const RoleConversation bare = stampedSample(conversationAbout(std::nullopt, std::nullopt));
    EXPECT_EQ(RoleConversation::schema.decode(storedRow(bare)), bare);
    const Columns columns = RoleConversation::schema.encode(bare);
    EXPECT_EQ(encodedColumns(bare), (std::vector<std::string>{"role", "about_kind", "about_id", "provider",
                                                               "session_id", "opened_at", "closed_at",
                                                               "interrupted_at"}));
    EXPECT_TRUE(columns[1].second.isNull());
    EXPECT_TRUE(columns[2].second.isNull());
    EXPECT_EQ(columns[3].second, SQLValue("claude"));
}

TEST(RoleConversation, DecodingNamesTheBadColumn)
{
    expectDecodingFailures(conversationAbout(std::nullopt, std::nullopt),
                         {
                             {"provider", SQLValue(), "conversations.provider is not present."},
                             {"provider", SQLValue("unknown"),
                              "conversations.provider is not one of codex, claude but 'unknown'."},
                             {"role", SQLValue(), "conversations.role is not present."},
                             {"session_id", SQLValue(4), "conversations.session_id is not text."},
                         });
    const Row badTwice = withValue(withValue(storedRow(conversationAbout(std::nullopt, std::nullopt)), "role",
                                               SQLValue()),
                                    "opened_at", SQLValue());
    EXPECT_EQ(decodingFailure<RoleConversation>(badTwice), "conversations.role is not present.");
    const Row halfAbout = withValue(storedRow(conversationAbout(std::nullopt, std::nullopt)), "about_kind",
                                     SQLValue("epic"));
    EXPECT_EQ(decodingFailure<RoleConversation>(halfAbout), "");
}

TEST(RoleConversation, WhatItIsAboutNeedsKindAndId)
{
    const std::string rule = "What a conversation is about needs both its kind and id.";
    EXPECT_EQ(refusal(conversationAbout(std::nullopt, std::nullopt)), "");
    EXPECT_EQ(refusal(conversationAbout(ConversationAboutKind::story, QUuid::createUuid())), "");
    EXPECT_EQ(refusal(conversationAbout(ConversationAboutKind::epic, std::nullopt)), rule);
    EXPECT_EQ(refusal(conversationAbout(std::nullopt, QUuid::createUuid())), rule);
    RoleConversation ended = conversationAbout(std::nullopt, std::nullopt);
    ended.closedAt = at("2026-03-01T00:00:00.000Z");
    ended.interruptedAt = at("2026-03-04T10:00:00.000Z");
    ended.sessionID = "";
    EXPECT_EQ(refusal(ended), "");
}

} // namespace
} // namespace quorl
