#include "record/database/schema_parts.h"

namespace quorl::schema_parts {
namespace {

constexpr std::string_view head = "id TEXT PRIMARY KEY NOT NULL,\n"
                                  "created_at TEXT NOT NULL,\n"
                                  "updated_at TEXT NOT NULL,\n"
                                  "deleted_at TEXT";
constexpr std::string_view headColumns = "id, created_at, updated_at, deleted_at";

std::string cat(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

} // namespace

std::string joinStatements(std::initializer_list<std::string_view> statements)
{
    std::string script;
    for (const std::string_view statement : statements) {
        if (!script.empty())
            script += '\n';
        script += statement;
    }
    return script;
}

std::string createTable(std::string_view name, std::string_view columns)
{
    return cat({"CREATE TABLE ", name, " (\n", head, columns.empty() ? "" : ",\n", columns, "\n);"});
}

std::string copyRows(std::string_view from, std::string_view to, std::string_view copied, std::string_view values)
{
    const std::string_view separator = copied.empty() ? "" : ", ";
    return cat({"INSERT INTO ", to, " (", headColumns, separator, copied, ")\nSELECT ", headColumns, separator,
                values.empty() ? copied : values, " FROM ", from, ";"});
}

std::string rebuildTable(std::string_view table, int step, std::string_view columns, std::string_view copied,
                         std::string_view values)
{
    const std::string temporary = cat({table, "_v", std::to_string(step)});
    return joinStatements({
        createTable(temporary, columns),
        copyRows(table, temporary, copied, values),
        cat({"DROP TABLE ", table, ";"}),
        cat({"ALTER TABLE ", temporary, " RENAME TO ", table, ";"}),
    });
}

std::string conversationsColumns(std::string_view roles, std::string_view aboutKinds)
{
    return cat({"role TEXT NOT NULL CHECK (role IN (", roles, ")),\n"
                "about_kind TEXT CHECK (about_kind IN (", aboutKinds, ")),\n"
                "about_id TEXT,\n"
                "provider TEXT NOT NULL CHECK (provider IN ('claude', 'codex')),\n"
                "session_id TEXT,\n"
                "opened_at TEXT NOT NULL,\n"
                "closed_at TEXT,\n"
                "interrupted_at TEXT,\n"
                "CHECK ((about_kind IS NULL) = (about_id IS NULL))"});
}

std::string conversationsIndexes()
{
    return "CREATE INDEX conversations_about ON conversations (about_id);";
}

std::string inputsColumns(std::string_view kinds, std::string_view aboutKinds, std::string_view verdicts)
{
    return cat({"kind TEXT NOT NULL CHECK (kind IN (", kinds, ")),\n"
                "about_kind TEXT NOT NULL,\n"
                "about_id TEXT NOT NULL,\n"
                "surface_id TEXT REFERENCES surfaces(id),\n"
                "holds_up TEXT,\n"
                "opened_at TEXT NOT NULL,\n"
                "opened_by TEXT NOT NULL,\n"
                "minutes INTEGER CHECK (minutes >= 0),\n"
                "answered_at TEXT,\n"
                "verdict TEXT CHECK (verdict IN (", verdicts, ")),\n"
                "answer TEXT,\n"
                "holds TEXT REFERENCES items(id),\n"
                "option_id TEXT REFERENCES options(id),\n"
                "CHECK (about_kind = ", aboutKinds, "),\n"
                "CHECK ((answered_at IS NULL) = (verdict IS NULL)),\n"
                "CHECK (holds IS NULL OR kind = 'housekeeping')"});
}

std::string inputsIndexes()
{
    return joinStatements({
        "CREATE INDEX inputs_open ON inputs (opened_at) WHERE answered_at IS NULL AND deleted_at IS NULL;",
        "CREATE INDEX inputs_about ON inputs (about_id);",
    });
}

std::string eventsColumns(std::string_view kinds, std::string_view subjectKinds, bool previousPlan)
{
    return cat({"at TEXT NOT NULL,\n"
                "kind TEXT NOT NULL CHECK (kind IN (", kinds, ")),\n"
                "subject_kind TEXT NOT NULL CHECK (subject_kind IN (", subjectKinds, ")),\n"
                "subject_id TEXT NOT NULL,\n"
                "conversation_id TEXT REFERENCES conversations(id),\n"
                "commit_sha TEXT,\n"
                "detail TEXT CHECK (instr(detail, char(10)) = 0)",
                previousPlan ? ",\nprevious_plan TEXT,\nCHECK (previous_plan IS NULL OR kind = 're_plan')" : ""});
}

std::string eventsIndexes()
{
    return joinStatements({
        "CREATE INDEX events_subject ON events (subject_id, at);",
        "CREATE INDEX events_at ON events (at);",
    });
}

std::string housekeepingColumns(std::string_view parts)
{
    return cat({"kind TEXT NOT NULL CHECK (kind IN ('cleanup', 'optimisation', 'setup')),\n"
                "what TEXT NOT NULL,\n"
                "why TEXT NOT NULL,\n"
                "\"where\" TEXT NOT NULL,\n"
                "found_by TEXT REFERENCES conversations(id),\n"
                "status TEXT NOT NULL CHECK (status IN ('open', 'proposed', 'done', 'dismissed')),\n"
                "done_at TEXT,\n"
                "part TEXT CHECK (part IN (", parts, ")),\n"
                "CHECK ((done_at IS NOT NULL) = (status = 'done')),\n"
                "CHECK ((part IS NOT NULL) = (kind = 'setup'))"});
}

std::string housekeepingIndex()
{
    return "CREATE UNIQUE INDEX housekeeping_setup_part ON housekeeping (part, what)\n"
           "WHERE kind = 'setup' AND status IN ('open', 'proposed') AND deleted_at IS NULL;";
}

std::string stageCompletionsIndex()
{
    return "CREATE UNIQUE INDEX stage_completions_live ON stage_completions (subject_kind, subject_id, stage)\n"
           "WHERE voided_at IS NULL AND deleted_at IS NULL;";
}

std::string gateRunsColumns(std::string_view kinds, std::string_view kindCheck)
{
    return cat({"kind TEXT NOT NULL CHECK (kind IN (", kinds, ")),\n"
                "subject_kind TEXT NOT NULL,\n"
                "subject_id TEXT NOT NULL,\n"
                "commit_sha TEXT NOT NULL,\n"
                "requested_by TEXT NOT NULL CHECK (requested_by IN ('developer', 'person', 'quorl')),\n"
                "started_at TEXT NOT NULL,\n"
                "finished_at TEXT,\n"
                "result TEXT CHECK (result IN ('green', 'red', 'aborted')),\n"
                "log_path TEXT,\n"
                "CHECK (", kindCheck, "),\n"
                "CHECK ((finished_at IS NULL) = (result IS NULL))"});
}

std::string gateRunTestsColumns(std::string_view gateRunsTable)
{
    return cat({"gate_run_id TEXT NOT NULL REFERENCES ", gateRunsTable, "(id),\n"
                "test_id TEXT NOT NULL REFERENCES tests(id),\n"
                "result TEXT NOT NULL CHECK (result IN ('passed', 'failed', 'skipped')),\n"
                "duration_ms INTEGER,\n"
                "reran INTEGER NOT NULL CHECK (reran IN (0, 1))"});
}

} // namespace quorl::schema_parts
