#include "governance/governance_matcher.h"

#include "core/json/json_value.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"

#include <functional>
#include <memory>

namespace quorl::GovernanceMatcher {

namespace fs = std::filesystem;

namespace {

JSONValue matcherStrings(std::vector<std::string> texts)
{
    JSONValue::Array array;
    array.reserve(texts.size());
    for (std::string &text : texts)
        array.emplace_back(std::move(text));
    return JSONValue(std::move(array));
}

JSONValue matcherGroups(const std::vector<std::vector<std::string>> &groups)
{
    JSONValue::Array array;
    for (const std::vector<std::string> &group : groups)
        array.push_back(matcherStrings(group));
    return JSONValue(std::move(array));
}

// The decoded reply to what `request` gives, whose field `key` must be an
// array.
QCoro::Task<JSONValue> matcherReply(GovernanceMatcherSetup setup, std::function<JSONValue()> request,
                                    std::size_t limit, Duration timeout, std::string key)
{
    // A scan's reply lists tens of thousands of indices: it is read on the
    // script's own thread, not on the main thread. The script, a child of
    // that thread, shares its utility priority, so classifying a large
    // project never takes a core from the window.
    auto decoded = std::make_shared<JSONValue>();
    auto pending = runAtUtilityPriority([setup, request = std::move(request), limit, timeout, decoded] {
        *decoded = JSONValue::decode(run(setup, request, limit, timeout));
    });
    co_await std::move(pending);
    if (!decoded->isObject() || (*decoded)[key].kind() != JSONValue::Kind::array)
        throw JSONError("The project matcher's reply has no " + key + " list.");
    co_return std::move(*decoded);
}

// What a question about files answers when they turn out to be none: the
// script is not needed for it.
struct NoFilesToClassify {};

// The sentences of a list of problems; a script that sends none has none.
std::vector<std::string> matcherProblems(const JSONValue &list)
{
    std::vector<std::string> sentences;
    if (list.kind() != JSONValue::Kind::array)
        return sentences;
    for (const JSONValue &entry : list.array())
        if (const std::optional<std::string> sentence = entry.string())
            sentences.push_back(*sentence);
    return sentences;
}

// One list of sentences per group.
std::vector<std::vector<std::string>> matcherGroupProblems(const JSONValue &reply, std::size_t groups)
{
    std::vector<std::vector<std::string>> problems(groups);
    const JSONValue &lists = reply["problems"];
    if (lists.kind() != JSONValue::Kind::array)
        return problems;
    for (std::size_t index = 0; index < groups && index < lists.array().size(); ++index)
        problems[index] = matcherProblems(lists.array()[index]);
    return problems;
}

bool leavesTheProject(const std::string &path)
{
    if (path.starts_with("/"))
        return true;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

QCoro::Task<GovernanceScan> scan(GovernanceMatcherSetup setup, fs::path project, std::vector<std::string> globs)
{
    JSONValue request = JSONValue::makeObject();
    request.set("project", project.lexically_normal().string());
    request.set("globs", matcherStrings(globs));
    // Taken once, when the script is started: moved out, not copied.
    std::function<JSONValue()> asked = [request = std::move(request)]() mutable { return std::move(request); };
    auto asking = matcherReply(setup, std::move(asked), setup.scanOutputLimit, setup.scanTimeout, "paths");
    const JSONValue reply = co_await std::move(asking);
    GovernanceScan result;
    result.problems = matcherProblems(reply["problems"]);
    for (const JSONValue &path : reply["paths"].array()) {
        const std::optional<std::string> text = path.string();
        if (!text)
            throw JSONError("The project matcher's paths must be texts.");
        if (leavesTheProject(*text))
            throw QuorlError("Matcher returned a path outside this project.");
        result.paths.push_back(*text);
    }
    co_return result;
}

QCoro::Task<GovernanceCovering> covering(GovernanceMatcherSetup setup, fs::path project, std::vector<std::string> paths,
                                        std::vector<std::vector<std::string>> groups)
{
    JSONValue request = JSONValue::makeObject();
    request.set("project", project.lexically_normal().string());
    // The paths travel under "globs", as the script expects them.
    request.set("globs", matcherStrings(paths));
    request.set("groups", matcherGroups(groups));
    std::function<JSONValue()> asked = [request = std::move(request)]() mutable { return std::move(request); };
    auto asking = matcherReply(setup, std::move(asked), setup.scanOutputLimit, setup.scanTimeout, "covering");
    const JSONValue reply = co_await std::move(asking);
    GovernanceCovering result;
    for (const JSONValue &answer : reply["covering"].array()) {
        if (answer.kind() != JSONValue::Kind::boolean)
            throw JSONError("The project matcher's covering answers must be true or false.");
        result.flags.push_back(answer.boolean());
    }
    if (result.flags.size() != groups.size())
        throw QuorlError("Matcher answered for a different number of groups.");
    result.problems = matcherGroupProblems(reply, groups.size());
    co_return result;
}

QCoro::Task<std::vector<std::vector<std::int64_t>>> classify(GovernanceMatcherSetup setup,
                                                             std::vector<std::string> files,
                                                             std::vector<std::vector<std::string>> groups)
{
    if (files.empty() || groups.empty())
        co_return std::vector<std::vector<std::int64_t>>(groups.size());
    std::promise<std::vector<std::string>> given;
    given.set_value(std::move(files));
    co_return co_await classifyOnceGiven(std::move(setup), given.get_future(), std::move(groups));
}

QCoro::Task<std::vector<std::vector<std::int64_t>>> classifyOnceGiven(GovernanceMatcherSetup setup, PendingFiles files,
                                                                      std::vector<std::vector<std::string>> groups)
{
    if (groups.empty())
        co_return std::vector<std::vector<std::int64_t>>();
    auto pending = std::make_shared<PendingFiles>(std::move(files));
    auto fileCount = std::make_shared<std::size_t>(0);
    std::function<JSONValue()> request = [pending, fileCount, groupList = matcherGroups(groups)] {
        std::vector<std::string> given = pending->get();
        if (given.empty())
            throw NoFilesToClassify();
        *fileCount = given.size();
        JSONValue asked = JSONValue::makeObject();
        // Moved, not copied: a scan sends every file of a project.
        asked.set("files", matcherStrings(std::move(given)));
        asked.set("groups", groupList);
        return asked;
    };
    JSONValue reply;
    try {
        auto asking = matcherReply(setup, std::move(request), setup.classifyOutputLimit, setup.classifyTimeout, "groups");
        reply = co_await std::move(asking);
    } catch (const NoFilesToClassify &) {
        co_return std::vector<std::vector<std::int64_t>>(groups.size());
    }
    const JSONValue &answers = reply["groups"];
    const std::string mismatch = "Matcher answered for a different set of files or groups.";
    if (answers.array().size() != groups.size())
        throw QuorlError(mismatch);
    std::vector<std::vector<std::int64_t>> result;
    for (const JSONValue &group : answers.array()) {
        if (group.kind() != JSONValue::Kind::array)
            throw JSONError("The project matcher's groups must be lists of indices.");
        std::vector<std::int64_t> indices;
        for (const JSONValue &index : group.array()) {
            const std::optional<std::int64_t> number = index.integer();
            if (!number)
                throw JSONError("The project matcher's indices must be whole numbers.");
            if (*number < 0 || *number >= static_cast<std::int64_t>(*fileCount))
                throw QuorlError(mismatch);
            indices.push_back(*number);
        }
        result.push_back(std::move(indices));
    }
    co_return result;
}

} // namespace quorl::GovernanceMatcher
