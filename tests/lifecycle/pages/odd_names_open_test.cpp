#include "app/workspace_catalog.h"
#include "conversations/conversation_git.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/notification_hub.h"
#include "governance/coverage/coverage_scan.h"
#include "governance/views/coverage_file_panel.h"
#include "lifecycle/pages/git/project_git_detail.h"
#include "lifecycle/pages/workspace_search.h"
#include "support/manual_clock.h"
#include "support/views/recording_documents.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// A file whose name is not UTF-8, opened from each place that lists files:
// the path went through a QString on its way to the open, came out as
// another name and was refused as "outside the project". Each place hands
// the opener the bytes the listing gave.
TEST(OddNamesOpen, EachPlaceOpensAFileByTheBytesOfItsName)
{
    QTemporaryDir folder;
    const fs::path project(folder.path().toStdString());
    const std::string name("bad-\xff-name.txt");
    std::ofstream(project / name) << "odd";
    ManualClock clock;
    NotificationHub hub;

    const struct {
        const char *place;
        std::function<void(RecordingDocuments &)> open;
    } places[] = {
        {"the Git change sheet",
         [&](RecordingDocuments &documents) {
             ProjectGitDetail detail(project, {name, "??", false}, 0,
                                     {clock, hub, std::make_shared<const ConversationGit>(clock), documents, nullptr});
             for (int turn = 0; turn < 20; ++turn)
                 QCoreApplication::processEvents();
             auto *open = detail.findChild<QPushButton *>(QStringLiteral("open"));
             ASSERT_NE(open, nullptr);
             ASSERT_TRUE(open->isEnabled()) << "the file is there";
             open->click();
         }},
        {"the Coverage file panel",
         [&](RecordingDocuments &documents) {
             CoverageFile file;
             file.path = name;
             CoverageFilePanel panel(project, file, {}, [] {}, {documents, nullptr, {}});
             panel.openFile();
         }},
        {"the Search reading sheet",
         [&](RecordingDocuments &documents) {
             TranscriptViewport viewport;
             const WorkspaceDocument document{project / name, "Odd", WorkspaceDocument::Kind::pattern, "odd", "", ""};
             WorkspaceSearchSheet sheet(document, project, viewport, clock, documents, [] {});
             sheet.findChild<QPushButton *>(QStringLiteral("openFile"))->click();
         }},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.place);
        RecordingDocuments documents;
        place.open(documents);
        EXPECT_EQ(documents.openedInProject, std::vector<fs::path>{project / name});
    }
}

} // namespace
} // namespace quorl::testing
