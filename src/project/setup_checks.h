#pragma once

#include "core/time/date.h"
#include "record/setup/setup_part.h"

#include <QCoro/QCoroTask>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;
struct Finding;

// Which parts of a project's setup are still missing. Each gap lives in
// the record as an open setup finding, and a finding is marked done as
// soon as its gap has closed; the project manager, Home and the work queue
// read them from there.
struct SetupChecks {
    struct Gap {
        // The part's title.
        std::string what;
        // What is missing.
        std::string why;

        bool operator==(const Gap &) const = default;
    };

    struct Context {
        std::filesystem::path project;
        // The person's patterns in the pattern registry, when known.
        std::optional<std::int64_t> registryPatterns;
        // The project's readable patterns and principles, counted away from
        // the main thread. None when no governance library is at hand: the
        // patterns part is then not checked at all, rather than reported
        // missing or set on a guess.
        std::function<QCoro::Task<std::size_t>()> readableDocuments;
        // When the environments' isolation was last proven; none counts as
        // never proven.
        std::function<QCoro::Task<std::optional<Date>>()> isolationProven;
    };

    // Scans and queue are checked only when asked for or while they have an
    // unsettled finding; every other part on every run.
    static bool checkedOnEveryRun(SetupPart part);
    // Whether the context can check the part at all.
    static bool canCheck(SetupPart part, const Context &context);

    // The part's gap text, none when the part is set. Throws what reading
    // the README, the settings or the record threw, and QuorlError for a
    // part the context cannot check.
    static QCoro::Task<std::optional<std::string>> gap(SetupPart part, std::shared_ptr<ProjectStore> store,
                                                       Context context);
    // The same as none or one gap titled after the part.
    static QCoro::Task<std::vector<Gap>> gaps(SetupPart part, std::shared_ptr<ProjectStore> store, Context context);
    // Checks the parts in order, notes each gap and marks done the findings
    // whose gap has closed; gives the unsettled setup findings. The first
    // failure ends the run and what was recorded before it stays.
    static QCoro::Task<std::vector<Finding>> run(std::shared_ptr<ProjectStore> store, Context context,
                                                 std::set<SetupPart> requested);
};

} // namespace quorl
