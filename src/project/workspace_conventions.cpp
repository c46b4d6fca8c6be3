#include "project/workspace_conventions.h"

namespace quorl {

const std::vector<WorkspaceConvention> &WorkspaceConventions::all()
{
    static const std::vector<WorkspaceConvention> catalogue = {
        {"general:dry", "DRY",
         "Don't Repeat Yourself. Extract shared logic into reusable functions or modules rather than duplicating "
         "code."},
        {"general:kiss", "KISS",
         "Keep It Simple. Prefer the simplest solution that works. Avoid unnecessary complexity, abstractions, or "
         "indirection."},
        {"general:yagni", "YAGNI",
         "You Aren't Gonna Need It. Do not build features, abstractions, or flexibility for hypothetical future "
         "requirements."},
        {"general:single-responsibility", "Single Responsibility",
         "Each module, class, or function should have one reason to change. Split code that serves multiple "
         "concerns."},
        {"general:separation-of-concerns", "Separation of Concerns",
         "Keep distinct concerns (UI, business logic, data access) in separate layers. Do not mix "
         "responsibilities."},
        {"general:composition-over-inheritance", "Composition over Inheritance",
         "Favour composing small, focused pieces over deep inheritance hierarchies. Use interfaces and "
         "delegation."},
        {"git:commit-as-you-go", "Commit as You Go",
         "Commit each meaningful chunk of work as soon as it is complete, without waiting to be asked. A chunk is "
         "any coherent step: a bug fix, a feature increment, a refactor, a passing test, a principle update. Do "
         "not batch unrelated changes. Do not push unless asked."},
        {"data:strict-schemas", "Strict Schemas",
         "Use strict, typed schemas for all data structures. No loose JSON fields or untyped dictionaries in "
         "database columns or APIs."},
        {"data:explicit-relationships", "Explicit Relationships",
         "Use explicit foreign keys and typed associations. Avoid polymorphic associations or generic reference "
         "columns."},
        {"data:validate-at-boundaries", "Validate at Boundaries",
         "Validate data at system boundaries (user input, external APIs, deserialization). Trust validated data "
         "within the system."},
        {"errors:fail-fast", "Fail Fast",
         "Validate preconditions and invariants early. Throw or return errors immediately on invalid state rather "
         "than continuing."},
        {"errors:no-silent-failures", "No Silent Failures",
         "Never swallow errors silently. Every catch block must log, rethrow, or return a meaningful error. No "
         "empty catch blocks."},
        {"architecture:dependency-inversion", "Dependency Inversion",
         "Depend on abstractions, not concretions. High-level modules should not import from low-level "
         "implementation details directly."},
        {"architecture:explicit-over-implicit", "Explicit over Implicit",
         "Make behaviour visible and traceable. Avoid magic strings, hidden conventions, or implicit side effects. "
         "Name things clearly."},
    };
    return catalogue;
}

const std::map<std::string, std::string> &WorkspaceConventions::directives()
{
    static const std::map<std::string, std::string> byID = [] {
        std::map<std::string, std::string> map;
        for (const WorkspaceConvention &convention : all())
            map.emplace(convention.id, convention.directive);
        return map;
    }();
    return byID;
}

bool WorkspaceConventions::contains(std::string_view id)
{
    return directives().contains(std::string(id));
}

std::string WorkspaceConventions::label(std::string_view id)
{
    for (const WorkspaceConvention &convention : all())
        if (convention.id == id)
            return convention.title;
    return std::string(id);
}

const std::vector<ConventionGroup> &ConventionGroup::all()
{
    static const std::vector<ConventionGroup> groups = [] {
        std::vector<ConventionGroup> built = {{"general", "General", {}},
                                              {"git", "Git", {}},
                                              {"data", "Data", {}},
                                              {"errors", "Errors", {}},
                                              {"architecture", "Architecture", {}}};
        for (ConventionGroup &group : built)
            for (const WorkspaceConvention &convention : WorkspaceConventions::all())
                if (convention.id.starts_with(group.id + ":"))
                    group.items.push_back(convention.id);
        return built;
    }();
    return groups;
}

const std::vector<ConventionPreset> &ConventionPresets::allCases()
{
    static const std::vector<ConventionPreset> cases = {ConventionPreset::vibe, ConventionPreset::balanced,
                                                        ConventionPreset::production};
    return cases;
}

std::string_view ConventionPresets::rawValue(ConventionPreset preset)
{
    switch (preset) {
    case ConventionPreset::vibe:
        return "vibe";
    case ConventionPreset::balanced:
        return "balanced";
    case ConventionPreset::production:
        return "production";
    }
    return "vibe";
}

std::set<std::string> ConventionPresets::ids(ConventionPreset preset)
{
    switch (preset) {
    case ConventionPreset::vibe:
        return {};
    case ConventionPreset::balanced:
        return {"general:dry",          "general:kiss",     "general:yagni",
                "git:commit-as-you-go", "errors:fail-fast", "errors:no-silent-failures"};
    case ConventionPreset::production:
        break;
    }
    std::set<std::string> every;
    for (const WorkspaceConvention &convention : WorkspaceConventions::all())
        every.insert(convention.id);
    return every;
}

std::optional<ConventionPreset> ConventionPresets::fromRawValue(std::string_view text)
{
    for (ConventionPreset preset : allCases())
        if (rawValue(preset) == text)
            return preset;
    return std::nullopt;
}

std::optional<ConventionPreset> ConventionPresets::matching(const std::set<std::string> &chosen)
{
    std::set<std::string> known;
    for (const std::string &id : chosen)
        if (WorkspaceConventions::contains(id))
            known.insert(id);
    for (ConventionPreset preset : allCases())
        if (ids(preset) == known)
            return preset;
    return std::nullopt;
}

} // namespace quorl
