#include "sample_records.h"

#include "record/types/check.h"
#include "record/row.h"
#include "record/store_operations.h"

namespace quorl {

QUORL_DEFINE_STORE_ENUM(SampleAboutKind, "item", "epic", "release")

const RecordSchema<SampleNote> SampleNote::schema{
    "notes",
    [](const SampleNote &note) {
        return Columns{{"about_kind", sql(note.aboutKind)},
                       {"about_id", note.aboutID},
                       {"conversation_id", sqlUUID(note.conversationID)},
                       {"text", note.text},
                       {"read_at", sqlDate(note.readAt)}};
    },
    [](const Row &row) {
        SampleNote note;
        note.aboutKind = row.requiredEnum<SampleAboutKind>("about_kind");
        note.aboutID = row.text("about_id");
        note.conversationID = row.optionalUUID("conversation_id");
        note.text = row.text("text");
        note.readAt = row.optionalDate("read_at");
        return row.stamped(note);
    },
    [](const SampleNote &note) { Check::notBlank(note.text, "A note"); },
};

const RecordSchema<SampleScope> SampleScope::schema{
    "scopes",
    [](const SampleScope &scope) { return Columns{{"name", scope.name}}; },
    [](const Row &row) {
        SampleScope scope;
        scope.name = row.text("name");
        return row.stamped(scope);
    },
    acceptEveryRecord<SampleScope>,
};

const RecordSchema<SampleScopePath> SampleScopePath::schema{
    "scope_paths",
    [](const SampleScopePath &path) { return Columns{{"scope_id", sqlUUID(path.scopeID)}, {"pattern", path.pattern}}; },
    [](const Row &row) {
        SampleScopePath path;
        path.scopeID = row.uuid("scope_id");
        path.pattern = row.text("pattern");
        return row.stamped(path);
    },
    acceptEveryRecord<SampleScopePath>,
};

const RecordSchema<SampleFinding> SampleFinding::schema{
    "housekeeping",
    [](const SampleFinding &finding) {
        return Columns{{"kind", "cleanup"}, {"what", finding.what}, {"why", "Because."}, {"where", finding.where},
                       {"found_by", SQLValue()},     {"status", "open"},   {"done_at", SQLValue()},
                       {"part", SQLValue()}};
    },
    [](const Row &row) {
        SampleFinding finding;
        finding.what = row.text("what");
        finding.where = row.text("where");
        return row.stamped(finding);
    },
    acceptEveryRecord<SampleFinding>,
};

// The sample types are records of this test alone, so their store
// operations are made here.
QUORL_MAKE_RECORD_OPERATIONS(SampleNote);
QUORL_MAKE_RECORD_OPERATIONS(SampleScope);
QUORL_MAKE_RECORD_OPERATIONS(SampleScopePath);
QUORL_MAKE_RECORD_OPERATIONS(SampleFinding);

} // namespace quorl
