#include "registry_library_fixture.h"

#include "core/files/file_access.h"
#include "registry/registry_account.h"
#include "registry/registry_keychain.h"
#include "registry/registry_pattern.h"
#include "support/run_task.h"

namespace quorl::testing {

void RegistryLibraryTest::SetUp()
{
    if (!registry.startFailure().empty())
        GTEST_SKIP() << registry.startFailure();
    library = makeLibrary();
    answer("GET /patterns", JSONValue::makeObject({{"body", JSONValue::makeObject(
                                                               {{"patterns", JSONValue::makeArray()}, {"total", 0}})}}));
}

// A view shown during the test starts the stored sign-in's restore, whose
// waiters the account's end would leave suspended for good (LeakSanitizer
// then fails the whole binary): the test ends only once it has finished.
void RegistryLibraryTest::TearDown()
{
    if (library)
        runTask(library->account().restore());
}

std::unique_ptr<RegistryLibrary> RegistryLibraryTest::makeLibrary()
{
    RegistryConfiguration configuration{"127.0.0.1", "client", "audience", registry.base(),
                                        "http://localhost:3000/callback", std::nullopt};
    auto account = std::make_unique<RegistryAccount>(
        configuration, RegistryAccount::Services{clock, browser, secrets, &defaults, registry.http(), registry.base(), 0});
    return std::make_unique<RegistryLibrary>(std::move(account), RegistryLibrary::Services{clock, journal, &updates});
}

void RegistryLibraryTest::answer(const std::string &request, JSONValue reply)
{
    answers.set(request, std::move(reply));
    registry.script(answers);
}

JSONValue RegistryLibraryTest::patternJSON(const std::string &id, long long version, const std::string &body,
                                           const std::string &authorId)
{
    return JSONValue::makeObject({{"id", id},
                                  {"name", "Errors"},
                                  {"version", static_cast<std::int64_t>(version)},
                                  {"content", "---\nname: Errors\n---\n\n" + body + "\n"},
                                  {"contentHash", RegistryPattern::hash(body)},
                                  {"authorId", authorId},
                                  {"authorName", "Ann"},
                                  {"visibility", "public"},
                                  {"description", ""},
                                  {"match", ""},
                                  {"categories", JSONValue::makeArray()}});
}

std::vector<JSONValue> RegistryLibraryTest::requestsTo(const std::string &method, const std::string &path) const
{
    std::vector<JSONValue> found;
    for (const JSONValue &request : registry.requests())
        if (request["method"].string() == method && request["target"].string()->rfind(path, 0) == 0)
            found.push_back(request);
    return found;
}

GovernanceItem RegistryLibraryTest::patternFile(const std::string &name, const std::string &text) const
{
    const std::filesystem::path file = store.directory() / name;
    writeFileAtomically(file, text);
    return GovernanceStore::parse(QByteArray::fromStdString(text), file, GovernanceKind::patterns, {});
}

void RegistryLibraryTest::signInAs(const std::string &userId, std::chrono::seconds validFor)
{
    answer("GET /me", JSONValue::makeObject({{"body", JSONValue::makeObject({{"userId", userId}})}}));
    const RegistryConfiguration &configuration = *library->account().configuration();
    RegistryKeychain(secrets, registryTokenService(configuration))
        .save({"access-" + userId, "refresh-" + userId, clock.now() + validFor});
    runTask(library->account().restore());
}

} // namespace quorl::testing
