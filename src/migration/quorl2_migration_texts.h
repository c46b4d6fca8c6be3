#pragma once

#include "migration/quorl2_migration.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the migration assistant shows of a survey and of a run's report, as
// plain values the window lays out.
namespace quorl::Quorl2Migration {

struct ShownRow {
    enum class Tone { plain, warning, problem };

    std::string label;
    std::string text;
    Tone tone = Tone::plain;

    bool operator==(const ShownRow &) const = default;
};

struct ShownGroup {
    std::string title;
    std::string explainer;
    std::vector<ShownRow> rows;

    bool operator==(const ShownGroup &) const = default;
};

// "A Quorl 2 project", and "Before you start" when something is worth
// settling first.
std::vector<ShownGroup> surveyGroups(const Survey &survey);
// "Migrate anyway" while an epic runs or files are uncommitted, else
// "Migrate <open stories and epics still to write>".
std::string migrateTitle(const Survey &survey);
// How many items a run would write: the open entries not written before.
int toWrite(const Survey &survey);
ShownGroup reportGroup(const Report &report);
// "<name> · <folder>", the home folder written "~"; the folder's name when
// the profile names none.
std::string projectLine(const std::optional<std::filesystem::path> &project, const std::optional<std::string> &name,
                        const std::string &home);

} // namespace quorl::Quorl2Migration
