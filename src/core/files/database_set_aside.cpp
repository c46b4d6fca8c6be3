#include "core/files/database_set_aside.h"

namespace quorl {

namespace {

namespace fs = std::filesystem;

std::uintmax_t sizeOf(const fs::path &file)
{
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(file, missing);
    return missing ? 0 : size;
}

fs::path asideName(const fs::path &file)
{
    fs::path aside = file.string() + ".damaged";
    for (int number = 2; fs::exists(aside); ++number)
        aside = file.string() + ".damaged-" + std::to_string(number);
    return aside;
}

} // namespace

bool databaseLostItsContent(const fs::path &file)
{
    std::error_code missing;
    return fs::is_regular_file(file, missing) && sizeOf(file) == 0;
}

fs::path setDatabaseAside(const fs::path &file)
{
    const fs::path aside = asideName(file);
    fs::rename(file, aside);
    for (const char *journal : {"-wal", "-shm"}) {
        std::error_code absent;
        fs::rename(file.string() + journal, aside.string() + journal, absent);
    }
    return aside;
}

} // namespace quorl
