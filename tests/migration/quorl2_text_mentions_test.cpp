#include "migration/quorl2_text_mentions.h"

#include <random>

#include <gtest/gtest.h>

namespace quorl::Quorl2Migration {
namespace {

std::vector<bool> searchedOneByOne(std::string_view text, const std::vector<std::string> &needles)
{
    std::vector<bool> found;
    for (const std::string &needle : needles)
        found.push_back(text.find(needle) != std::string_view::npos);
    return found;
}

TEST(Quorl2TextMentions, FindsWhatASearchForEachNeedleFinds)
{
    const struct {
        const char *name;
        std::string text;
        std::vector<std::string> needles;
    } cases[] = {
        {"none", "", {"a"}},
        {"the empty needle", "", {""}},
        {"one inside another", "xxabcdxx", {"abcd", "bc", "cde", "d"}},
        {"ends after a fallback", "aaab", {"aab", "ab", "aaaa", "b"}},
        {"the same twice", "attachments/a.png", {"attachments/a.png", "attachments/a.png", "attachments/a"}},
        {"a longer name of the same start", "attachments/a.png", {"attachments/a.png.png", "attachments/"}},
        {"bytes past ASCII", "caf\xc3\xa9 \xff", {"\xc3\xa9", "\xff", "\xa9 \xff", "\xe9"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mentionedIn(c.text, c.needles), searchedOneByOne(c.text, c.needles)) << c.name;

    // Texts and needles of a small alphabet, where fallbacks cross often.
    std::mt19937 random(7);
    const auto word = [&](std::size_t longest) {
        std::string made(std::uniform_int_distribution<std::size_t>(0, longest)(random), 'a');
        for (char &letter : made)
            letter = "abc"[random() % 3];
        return made;
    };
    for (int round = 0; round < 200; ++round) {
        const std::string text = word(60);
        std::vector<std::string> needles;
        for (int index = 0; index < 12; ++index)
            needles.push_back(word(6));
        EXPECT_EQ(mentionedIn(text, needles), searchedOneByOne(text, needles)) << text;
    }
}

} // namespace
} // namespace quorl::Quorl2Migration
