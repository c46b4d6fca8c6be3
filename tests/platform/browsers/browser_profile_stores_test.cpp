#include "platform/browsers/browser_profile_stores.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <fstream>
#include <system_error>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

struct ProfileStoreCase {
    std::string name;
    // None: the store has no file.
    std::optional<std::string> contents;
    std::vector<BrowserProfile> profiles;
    // What the failure's text starts with; empty when reading succeeds.
    std::string issue;
};

class ProfileStoreTest : public ::testing::Test {
protected:
    QTemporaryDir directory;
    fs::path store = fs::path(directory.path().toStdString()) / "store";

    void write(const std::string &file, const std::optional<std::string> &contents)
    {
        fs::create_directories(store);
        if (contents)
            std::ofstream(store / file, std::ios::binary) << *contents;
    }

    template<typename Reader>
    void check(const ProfileStoreCase &item, Reader read)
    {
        std::vector<BrowserProfile> profiles;
        std::string issue;
        try {
            profiles = read(store);
        } catch (...) {
            issue = profileReadIssue(std::current_exception(), "Browser");
        }
        EXPECT_EQ(profiles, item.profiles) << item.name;
        EXPECT_TRUE(issue.starts_with(item.issue) && (issue.empty() == item.issue.empty()))
            << item.name << ": " << issue;
    }
};

TEST_F(ProfileStoreTest, LocalStateListsProfilesInTheBrowsersOrder)
{
    const std::string path = (store / "Local State").string();
    const std::vector<ProfileStoreCase> cases{
        {"missing file", std::nullopt, {}, ""},
        {"no profile object", R"({"browser":{}})", {}, path + " does not list profiles where Chromium keeps them."},
        {"no info_cache", R"({"profile":{"info_cache":[]}})", {}, path + " does not list profiles where Chromium keeps them."},
        {"not JSON", "{not json", {}, path + " is not JSON: "},
        {"ephemeral skipped",
         R"({"profile":{"info_cache":{"Default":{"name":"Work"},"Profile 1":{"name":"Guest","is_ephemeral":true},
            "Profile 2":{"name":"Home","is_ephemeral":false},"Profile 3":"odd"}}})",
         {{"Profile 2", "Home"}, {"Default", "Work"}},
         ""},
        {"empty or missing name", R"({"profile":{"info_cache":{"Profile 4":{"name":""},"Profile 5":{"name":7}}}})",
         {{"Profile 4", "Profile 4"}, {"Profile 5", "Profile 5"}},
         ""},
        {"profiles_order B, A then the rest by name",
         R"({"profile":{"profiles_order":["B","A","B"],"info_cache":{"A":{"name":"a"},"B":{"name":"b"},
            "C":{"name":"c"},"D":{"name":"Z"}}}})",
         {{"B", "b"}, {"A", "a"}, {"D", "Z"}, {"C", "c"}},
         ""},
        {"an order that is not all texts counts as none",
         R"({"profile":{"profiles_order":["B",3],"info_cache":{"A":{"name":"a"},"B":{"name":"b"}}}})",
         {{"A", "a"}, {"B", "b"}},
         ""},
    };
    for (const ProfileStoreCase &item : cases) {
        fs::remove_all(store);
        write("Local State", item.contents);
        check(item, chromiumProfiles);
    }
}

TEST_F(ProfileStoreTest, ProfilesIniListsNamedProfilesInFileOrder)
{
    const std::vector<ProfileStoreCase> cases{
        {"missing file", std::nullopt, {}, ""},
        {"sections",
         "Name=before\n[General]\nName=general\n[Profile1]\nName=default-release\nPath=x\n[Install4F96]\nName=install\n"
         "[Profile0]\nName=\n[Profile2]\n \tName=Work Stuff \t\n[ProfileX]\nName=default-release\n",
         {{"default-release", "default-release"}, {"Work Stuff", "Work Stuff"}, {"default-release", "default-release"}},
         ""},
        {"CR line ends", "[Profile0]\r\nName=A\r\n[Profile1]\rName=B\r", {{"A", "A"}, {"B", "B"}}, ""},
        {"not UTF-8", "[Profile0]\nName=\xff\n", {}, (store / "profiles.ini").string() + " is not UTF-8 text."},
    };
    for (const ProfileStoreCase &item : cases) {
        fs::remove_all(store);
        write("profiles.ini", item.contents);
        check(item, firefoxProfiles);
    }
}

TEST_F(ProfileStoreTest, AStoreTheSystemWillNotLetUsReadNamesTheBrowser)
{
    const std::exception_ptr refused =
        std::make_exception_ptr(std::system_error(EACCES, std::generic_category(), "Local State could not be read"));
    EXPECT_EQ(profileReadIssue(refused, "Google Chrome"), "The system has not let Quorl read Google Chrome’s profiles");

    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    write("profiles.ini", "[Profile0]\nName=A\n");
    ::chmod((store / "profiles.ini").c_str(), 0);
    check({"unreadable", "", {}, "The system has not let Quorl read Browser’s profiles"}, firefoxProfiles);
}

} // namespace
} // namespace quorl
