#include "conversations/conversation_code_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorl {
namespace {

struct CommandCase {
    const char *name;
    std::optional<std::string> language;
    std::string source;
    std::optional<std::string> command;
};

TEST(ConversationCodeRun, CommandOfAShellBlock)
{
    const CommandCase cases[] = {
        {"console prompts drop their output", "console", "$ npm test\n12 passing\n$ git status", "npm test\ngit status"},
        {"one prompt with output runs as written", "bash", "$ ls\nREADME.md", "$ ls\nREADME.md"},
        {"every line prompted, one indented", "bash", "$ cd app\n   $ make\n\n", "cd app\nmake"},
        {"plain shell source, trimmed", "sh", "\n  make test  \n", "make test"},
        {"terminal and zsh and shell count", "terminal", "echo hi", "echo hi"},
        {"zsh", "zsh", "echo hi", "echo hi"},
        {"shell", "shell", "echo hi", "echo hi"},
        {"console without prompts runs as written", "console", "echo hi\necho there", "echo hi\necho there"},
        {"a capitalised tag is another language", "Bash", "ls", std::nullopt},
        {"another language", "python", "print(1)", std::nullopt},
        {"no language", std::nullopt, "ls", std::nullopt},
        {"only blank lines", "sh", "\n  \n\t\n", std::nullopt},
        {"a console block of bare prompts", "console", "$ \n$ ", std::nullopt},
    };
    for (const CommandCase &test : cases)
        EXPECT_EQ(ConversationCodeRun::command(test.language, test.source), test.command) << test.name;
}

} // namespace
} // namespace quorl
