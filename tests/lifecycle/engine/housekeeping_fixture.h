#pragma once

#include "engine_fixture.h"

#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/prototype.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quorl::testing {

// The engine of a project that is a git repository on "main", with the
// record pieces that decide what housekeeping may tidy away.
class HousekeepingTest : public EngineTest {
protected:
    // Makes the project a repository, then opens it in a session that does
    // not run its queue.
    void SetUp() override;
    void gitProject();

    Item item(const std::string &title, std::optional<Resolution> resolution,
              std::optional<QUuid> epic = std::nullopt, std::optional<QUuid> plan = std::nullopt);
    Epic epic(const std::string &title, std::optional<QUuid> plan);
    void merged(const QUuid &story, bool voided = false);
    void released(const QUuid &epic);
    Prototype prototype(const QUuid &item, PrototypeMode mode, const std::filesystem::path &path);
    std::optional<Prototype> stored(const QUuid &prototype);
    // The project's settings file, as the person writes it; none removes it.
    void settings(std::optional<std::string> json) const;
    // A worktree of the project on a new branch.
    void worktree(const std::filesystem::path &folder, const std::string &branch) const;
    void runSQL(const std::string &sql);
    static void folderWith(const std::filesystem::path &folder, const std::string &file = "kept.txt");
};

} // namespace quorl::testing
