#include "core/files/database_set_aside.h"

namespace quorl {

namespace {

namespace fs = std::filesystem;

constexpr const char *journalEnding = "-wal";
constexpr const char *indexEnding = "-shm";

std::uintmax_t sizeOf(const fs::path &file)
{
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(file, missing);
    return missing ? 0 : size;
}

fs::path withEnding(const fs::path &file, const char *ending)
{
    return file.string() + ending;
}

// A name is free only with its journals: a journal kept aside alone before
// is not to be taken by the next one.
bool nameTaken(const fs::path &aside)
{
    std::error_code unreadable;
    return fs::exists(aside, unreadable) || fs::exists(withEnding(aside, journalEnding), unreadable)
        || fs::exists(withEnding(aside, indexEnding), unreadable);
}

fs::path asideName(const fs::path &file)
{
    fs::path aside = file.string() + ".damaged";
    for (int number = 2; nameTaken(aside); ++number)
        aside = file.string() + ".damaged-" + std::to_string(number);
    return aside;
}

void moveIndex(const fs::path &file, const fs::path &aside)
{
    std::error_code absent;
    fs::rename(withEnding(file, indexEnding), withEnding(aside, indexEnding), absent);
}

} // namespace

bool databaseLostItsContent(const fs::path &file)
{
    std::error_code missing;
    return fs::is_regular_file(file, missing) && sizeOf(file) == 0;
}

bool databaseJournalLeftAlone(const fs::path &file)
{
    std::error_code unreadable;
    const fs::path journal = withEnding(file, journalEnding);
    return !fs::exists(fs::symlink_status(file, unreadable)) && fs::is_regular_file(journal, unreadable)
        && sizeOf(journal) > 0;
}

fs::path setDatabaseAside(const fs::path &file)
{
    const fs::path aside = asideName(file);
    fs::rename(file, aside);
    std::error_code absent;
    fs::rename(withEnding(file, journalEnding), withEnding(aside, journalEnding), absent);
    moveIndex(file, aside);
    return aside;
}

fs::path setJournalAside(const fs::path &file)
{
    const fs::path aside = asideName(file);
    fs::rename(withEnding(file, journalEnding), withEnding(aside, journalEnding));
    moveIndex(file, aside);
    return withEnding(aside, journalEnding);
}

} // namespace quorl
