#include "record/types/note.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

Note noteOf(std::string text)
{
    return Note(NoteAboutKind::epic, QUuid::createUuid(), std::nullopt, std::move(text));
}

TEST(Note, RoundTripsThroughItsRow)
{
    Note read(NoteAboutKind::release, QUuid::createUuid(), QUuid::createUuid(), "one\ntwo\nthree",
              at("2026-03-04T10:00:00.042Z"));
    read = stampedSample(read);
    const Row row = storedRow(read);
    EXPECT_EQ(row.value("read_at"), SQLValue("2026-03-04T10:00:00.042Z"));
    EXPECT_EQ(Note::schema.decode(row), read);
    const Note unread = noteOf("unread");
    EXPECT_TRUE(storedRow(unread).value("conversation_id").isNull());
    EXPECT_TRUE(storedRow(unread).value("read_at").isNull());
    EXPECT_EQ(encodedColumns(unread),
              (std::vector<std::string>{"about_kind", "about_id", "conversation_id", "text", "read_at"}));
}

TEST(Note, DecodingNamesTheBadColumn)
{
    expectDecodingFailures(noteOf("text"),
                         {
                             {"about_kind", SQLValue("story"),
                              "notes.about_kind is not one of item, epic, release but 'story'."},
                             {"about_kind", SQLValue(), "notes.about_kind is not present."},
                             {"text", SQLValue(5), "notes.text is not text."},
                             {"read_at", SQLValue("yesterday"), "Malformed timestamp 'yesterday' in the record."},
                         });
    const Row badTwice = withValue(withValue(storedRow(noteOf("text")), "about_kind", SQLValue()), "text",
                                    SQLValue(5));
    EXPECT_EQ(decodingFailure<Note>(badTwice), "notes.about_kind is not present.");
}

TEST(Note, ValidationRefusesABlankText)
{
    EXPECT_EQ(refusal(noteOf(" \t\n ")), "A note cannot be empty.");
    EXPECT_EQ(refusal(noteOf("one\ntwo\nthree")), "");
}

} // namespace
} // namespace quorl
