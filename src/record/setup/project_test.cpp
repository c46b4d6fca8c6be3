#include "record/setup/project_test.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeProjectTest(const ProjectTest &test)
{
    return {
        {"name", SQLValue(test.name)},
        {"kind", SQLValue(test.kind)},
        {"command", SQLValue(test.command)},
        {"proves", sqlText(test.proves)},
        {"status", sql(test.status)},
        {"expected_ms", sqlInteger(test.expectedMs)},
        {"cwd", sqlText(test.cwd)},
        {"gate", sql(test.gate)},
        {"added_by", sqlText(test.addedBy)},
        {"at_once", sqlInteger(test.atOnce)},
    };
}

ProjectTest decodeProjectTest(const Row &row)
{
    std::string name = row.text("name");
    std::string kind = row.text("kind");
    std::string command = row.text("command");
    auto proves = row.optionalText("proves");
    const auto status = row.requiredEnum<TestStatus>("status");
    const auto expectedMs = row.optionalInteger("expected_ms");
    auto cwd = row.optionalText("cwd");
    const auto gate = row.optionalEnum<GateKind>("gate");
    auto addedBy = row.optionalText("added_by");
    const auto atOnce = row.optionalInteger("at_once");
    return row.stamped(ProjectTest(std::move(name), std::move(kind), std::move(command), std::move(proves), status,
                                   expectedMs, std::move(cwd), gate, std::move(addedBy), atOnce));
}

void validateProjectTest(const ProjectTest &test)
{
    Check::notBlank(test.name, "A test's name");
    Check::notBlank(test.kind, "A test's kind");
    Check::notBlank(test.command, "A test's command");
    // White space counts here: the table only asks that something is said.
    if (test.status == TestStatus::approved && (!test.proves || test.proves->empty()))
        throw QuorlError("An approved test says what it proves.");
    if (test.gate && *test.gate != GateKind::release)
        throw QuorlError("Only the release gate names its tests.");
    if (test.atOnce && *test.atOnce < 1)
        throw QuorlError("A test's at-once is one or more.");
}

} // namespace

ProjectTest::ProjectTest(std::string name, std::string kind, std::string command, std::optional<std::string> proves,
                         TestStatus status, std::optional<std::int64_t> expectedMs, std::optional<std::string> cwd,
                         std::optional<GateKind> gate, std::optional<std::string> addedBy,
                         std::optional<std::int64_t> atOnce)
    : name(std::move(name)),
      kind(std::move(kind)),
      command(std::move(command)),
      proves(std::move(proves)),
      status(status),
      expectedMs(expectedMs),
      cwd(std::move(cwd)),
      gate(gate),
      addedBy(std::move(addedBy)),
      atOnce(atOnce)
{
}

const RecordSchema<ProjectTest> ProjectTest::schema{"tests", encodeProjectTest, decodeProjectTest, validateProjectTest};

} // namespace quorl
