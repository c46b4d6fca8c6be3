#include "platform/secrets/owner_file_secret_store.h"

#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace quorl {

namespace {

std::string ownerFileKey(const std::string &service, const std::string &account)
{
    return service + "\n" + account;
}

// The items, or the errno of a file that cannot be read or is not ours.
struct OwnerFileItems {
    JSONValue items = JSONValue::makeObject();
    int failure = 0;
};

OwnerFileItems readOwnerFile(const std::filesystem::path &file)
{
    OwnerFileItems read;
    // Read without waiting: a pipe in the file's place, with no writer,
    // would hold the reading thread for good; it is a file not ours.
    std::string text;
    try {
        text = readWholeFile(file);
    } catch (const std::system_error &failed) {
        if (failed.code().value() != ENOENT)
            read.failure = failed.code().value() ? failed.code().value() : EIO;
        return read;
    } catch (const QuorlError &) {
        read.failure = EINVAL;
        return read;
    }
    try {
        read.items = JSONValue::decode(text);
        if (!read.items.isObject())
            read.failure = EINVAL;
    } catch (const JSONError &) {
        read.failure = EINVAL;
    }
    return read;
}

// Written to a new file that is owner-only from its first byte, flushed and
// renamed over the old one, so no reader ever sees half a file or a copy
// others may read.
int writeOwnerFile(const std::filesystem::path &file, const std::string &content)
{
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const std::filesystem::path temporary = file.string() + ".new";
    ::unlink(temporary.c_str());
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return errno;
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t step = ::write(descriptor, content.data() + written, content.size() - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0) {
            const int failure = errno;
            ::close(descriptor);
            ::unlink(temporary.c_str());
            return failure;
        }
        written += std::size_t(step);
    }
    if (::fsync(descriptor) != 0 || ::close(descriptor) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int failure = errno;
        ::unlink(temporary.c_str());
        return failure;
    }
    return 0;
}

SecretStoreStatus ownerFileFailure(int code)
{
    return {SecretStoreStatus::Outcome::failed, code, {}};
}

} // namespace

OwnerFileSecretStore::OwnerFileSecretStore(std::filesystem::path file) : m_file(std::move(file)) {}

SecretStoreStatus OwnerFileSecretStore::lookup(const std::string &service, const std::string &account)
{
    const OwnerFileItems read = readOwnerFile(m_file);
    if (read.failure)
        return ownerFileFailure(read.failure);
    const auto secret = read.items[ownerFileKey(service, account)].string();
    if (!secret)
        return {SecretStoreStatus::Outcome::notFound, 0, {}};
    return {SecretStoreStatus::Outcome::done, 0, *secret};
}

SecretStoreStatus OwnerFileSecretStore::update(const std::string &service, const std::string &account,
                                               const std::string &secret)
{
    const SecretStoreStatus existing = lookup(service, account);
    if (existing.outcome != SecretStoreStatus::Outcome::done)
        return {existing.outcome, existing.code, {}};
    return add(service, account, secret);
}

SecretStoreStatus OwnerFileSecretStore::add(const std::string &service, const std::string &account,
                                            const std::string &secret)
{
    OwnerFileItems read = readOwnerFile(m_file);
    if (read.failure)
        return ownerFileFailure(read.failure);
    read.items.set(ownerFileKey(service, account), secret);
    if (const int failure = writeOwnerFile(m_file, read.items.encode()))
        return ownerFileFailure(failure);
    return {};
}

SecretStoreStatus OwnerFileSecretStore::erase(const std::string &service, const std::string &account)
{
    OwnerFileItems read = readOwnerFile(m_file);
    if (read.failure)
        return ownerFileFailure(read.failure);
    const JSONValue::Object *members = read.items.objectMembers();
    if (!members || !members->count(ownerFileKey(service, account)))
        return {SecretStoreStatus::Outcome::notFound, 0, {}};
    JSONValue::Object kept = *members;
    kept.erase(ownerFileKey(service, account));
    if (const int failure = writeOwnerFile(m_file, JSONValue(std::move(kept)).encode()))
        return ownerFileFailure(failure);
    return {};
}

std::string OwnerFileSecretStore::notice() const
{
    return ownerFileSecretNotice;
}

} // namespace quorl
