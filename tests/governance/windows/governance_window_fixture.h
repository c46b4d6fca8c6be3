#pragma once

#include "app/governance_editor_commands.h"
#include "app/model/app_model.h"
#include "governance/governance_document.h"
#include "governance/governance_updates.h"
#include "governance/windows/governance_detail.h"
#include "governance/windows/governance_window_view.h"
#include "platform/desktop/file_reveal.h"
#include "platform/views/focused_values.h"
#include "support/git_setup.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl::testing {

class GovernanceRecordingReveal final : public FileReveal {
public:
    void reveal(const QUrl &file) override { revealed.push_back(file); }
    std::vector<QUrl> revealed;
};

// Document windows over a project of the test's own, with the person's
// answers to their prompts set by the test.
class GovernanceWindowTest : public ViewFixture {
protected:
    std::filesystem::path project;
    std::unique_ptr<QSettings> defaults;
    std::unique_ptr<ConversationViewFixture> host;
    GovernanceRecordingReveal reveal;
    int closes = 0;
    std::vector<std::string> asked;
    GovernanceDetail::CloseChoice answer = GovernanceDetail::CloseChoice::keepOpen;
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");

    void SetUp() override
    {
        app.governanceUpdates = std::make_shared<GovernanceUpdates>(app.hub);
        root();
        project = std::filesystem::weakly_canonical(app.makeProject("shop"));
        defaults = std::make_unique<QSettings>(QString::fromStdString((app.home / "defaults.ini").string()),
                                               QSettings::IniFormat);
        host = std::make_unique<ConversationViewFixture>(app.clock, app.hub, reading());
        // The Trash the file goes to: the desktop's own, inside the test's home.
        std::filesystem::create_directories(app.home / "data/Trash/files");
        std::filesystem::create_directories(app.home / "data/Trash/info");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((app.home / "data").string()));
        writeFile(".quorl/patterns/money.md", "---\nname: Money\nmatch: Prices\n---\nKeep money in cents.\n");
    }
    void TearDown() override
    {
        // The agent client's start, begun by a pane's first look at its
        // conversation, takes a turn of the loop; it ends while the fixture
        // it reports to is still there.
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
    }

    void writeFile(const std::string &file, const std::string &text) { writeTestFile(project / file, text); }

    GovernanceDetail::Services services()
    {
        GovernanceDetail::Services made(app.hub);
        made.conversations = &host->services;
        made.reveal = &reveal;
        made.defaults = defaults.get();
        made.askToClose = [this](QWidget *, const std::string &why) {
            asked.push_back(why);
            return answer;
        };
        made.confirmTrash = [](QWidget *, const GovernanceItem &) { return true; };
        made.askNewName = [](QWidget *, const GovernanceItem &) { return std::optional<std::string>("Cents"); };
        made.close = [this] { ++closes; };
        return made;
    }

    // The window of a file, loaded and shown.
    std::unique_ptr<GovernanceWindowView> window(const std::string &file,
                                                 GovernanceKind kind = GovernanceKind::patterns)
    {
        auto made = std::make_unique<GovernanceWindowView>(root(), GovernanceWindowTarget{project, kind, project / file},
                                                           services());
        made->resize(1200, 700);
        made->show();
        EXPECT_TRUE(waitUntil([&] { return made->loaded(); }));
        QApplication::processEvents();
        return made;
    }

    static std::map<std::string, bool> menu(GovernanceDetail &detail)
    {
        QMetaObject::invokeMethod(&detail.moreMenu(), "aboutToShow");
        std::map<std::string, bool> shown;
        for (QAction *action : detail.moreMenu().actions())
            if (!action->isSeparator())
                shown[action->objectName().toStdString()] = action->isEnabled();
        return shown;
    }

    static QAction *action(GovernanceDetail &detail, const char *name)
    {
        QMetaObject::invokeMethod(&detail.moreMenu(), "aboutToShow");
        for (QAction *action : detail.moreMenu().actions())
            if (action->objectName() == QLatin1String(name))
                return action;
        return nullptr;
    }

    static bool canSave(GovernanceWindowView &view)
    {
        const FocusedValues values = focusedValuesOf(view.window());
        return values.governanceEditor && values.governanceEditor->canSave;
    }

    static void type(GovernanceDocument &doc, const std::string &content)
    {
        GovernanceDraft draft = doc.draft();
        draft.content = content;
        doc.setDraft(draft);
        doc.edited();
    }
};

} // namespace quorl::testing
