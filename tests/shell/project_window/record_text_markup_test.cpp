#include "lifecycle/pages/epic_settings_pane.h"
#include "lifecycle/views/show_opener.h"
#include "lifecycle/windows/item/item_window.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/service.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/phase.h"
#include "record/types/subtask.h"
#include "shell/project_window/workspace_view_fixture.h"
#include "support/views/markup_shown.h"

#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include <sys/stat.h>

namespace quorl {
namespace {

class RecordTextMarkupTest : public WorkspaceViewTest {
protected:
    template<RecordType T>
    T add(T record)
    {
        return testing::runTask(session->record()->insert(std::move(record)));
    }

    // Puts `text` into every field of the record an agent writes through
    // its tools: an idea and a story with their body, an epic with its
    // paragraph, what it leaves out and a phase, a subtask's what and
    // checks, a surface, a service, a test, and a finding's what, why and
    // place.
    // Returns the idea and the story.
    std::vector<QUuid> writeEverywhere(const std::string &text)
    {
        const Date now = clock.now();
        // A story's focus, a service's name and a finding's why are one
        // line; the record refuses any other.
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        // A body is markdown, in which "&amp;" is the character it names
        // unless its "&" is escaped; any HTML in it is shown as written.
        const std::string body
            = QString::fromStdString(text).replace(QStringLiteral("&"), QStringLiteral("\\&")).toStdString();
        const Item idea = add(Item(text, body, ItemPriority::normal, 0, ItemSourceKind::feedback, 1, std::nullopt,
                                   std::nullopt, std::nullopt, std::nullopt, line, std::nullopt, std::nullopt,
                                   std::nullopt, std::nullopt, std::nullopt, false, PrototypeWish::optional));
        const Epic epic
            = add(Epic(idea.id, text, text, text, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false));
        const Phase phase = add(Phase(epic.id, 0, text, text));
        const Item story = add(Item(text, body, ItemPriority::normal, 0, ItemSourceKind::feedback, 1, std::nullopt,
                                    std::nullopt, Resolution::story, now, line, epic.id, phase.id, std::nullopt,
                                    std::nullopt, std::nullopt, false, PrototypeWish::optional));
        const Surface surface = add(Surface(text, SurfaceKind::browser, "http://localhost:5173", 1, text, text, false,
                                            std::nullopt, std::nullopt));
        add(Subtask(story.id, 0, text, surface.id, text, text, false));
        add(Service(std::nullopt, std::nullopt, line, text, text, std::nullopt, std::nullopt, std::nullopt, text,
                    std::nullopt, now, std::nullopt));
        add(ProjectTest(text, "unit", text, text, TestStatus::approved, std::nullopt, text, std::nullopt, text,
                        std::nullopt));
        add(Finding(FindingKind::cleanup, text, line, text, std::nullopt, FindingStatus::open));
        return {idea.id, story.id};
    }

    // The windows open: the view and any window it opened. Asking for the
    // tooltips' format shows a tooltip of its own, which replaces Qt's
    // tooltip window.
    static QList<QPointer<QWidget>> windows()
    {
        QList<QPointer<QWidget>> open;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->inherits("QTipLabel"))
                open << window;
        return open;
    }

    // What is drawn otherwise than written in every window open.
    static QStringList shownOtherwise(const QString &written)
    {
        QStringList found;
        for (const QPointer<QWidget> &window : windows())
            if (window)
                found << markupShownUnder(*window, written);
        return found;
    }

    static int shownAsWritten(const QString &written)
    {
        int shown = 0;
        for (const QPointer<QWidget> &window : windows())
            if (window)
                shown += labelsShowing(*window, written) + toolTipsShowing(*window, written);
        return shown;
    }
};

TEST_F(RecordTextMarkupTest, TextWithMarkupIsDrawnAsWrittenOnEveryPageAndInAlerts)
{
    // A pipe no one writes to: a read of it never ends.
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const QString cases[] = {
        QStringLiteral("Checkout <b>x</b>"),
        QStringLiteral("Checkout &amp; cart"),
        QStringLiteral("Checkout <i>one</i>\ntwo"),
        QStringLiteral("Checkout <img src=\"%1\">").arg(pipe),
        QStringLiteral("Checkout <img src=\"/dev/zero\">"),
    };
    // The pages that show every case's records; every page is walked, and
    // Home too shows those of the first cases, before the later ones fill it.
    const std::set<WorkspaceSection> showing
        = {WorkspaceSection::planning, WorkspaceSection::epics, WorkspaceSection::processes};
    testing::RecordingDocuments documents;
    auto shown = lifecycleView(documents);
    for (const QString &written : cases) {
        SCOPED_TRACE(written.toStdString());
        const std::vector<QUuid> items = writeEverywhere(written.toStdString());
        for (const WorkspaceSection section : allWorkspaceSections()) {
            const std::string page(rawValue(section));
            session->navigate(section);
            settle();
            if (showing.contains(section)) {
                EXPECT_TRUE(testing::waitUntil([&] { return shownAsWritten(written) > 0; })) << page;
            }
            EXPECT_EQ(shownOtherwise(written).join(QStringLiteral("; ")).toStdString(), "") << page;
        }

        // An idea's and a story's own window, and the question before one
        // is deleted, which quotes its title.
        QSettings defaults(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
        for (const QUuid &item : items) {
            ItemWindow window(*session, session->record(), item, ItemWindow::Hooks{[] {}, &host.services, &defaults});
            window.resize(1100, 800);
            window.show();
            EXPECT_TRUE(testing::waitUntil([&] { return labelsShowing(window, written) > 0; }));
            window.askToDelete();
            ASSERT_NE(window.deleteDialog(), nullptr);
            EXPECT_EQ(labelsShowing(*window.deleteDialog(), written), 1);
            EXPECT_EQ(shownOtherwise(written).join(QStringLiteral("; ")).toStdString(), "");
        }
        // An epic's delete question quotes its title too.
        std::unique_ptr<QMessageBox> epicQuestion(EpicSettingsPane::confirmationDialog(written.toStdString(), nullptr));
        epicQuestion->show();
        EXPECT_EQ(labelsShowing(*epicQuestion, written), 1);
        EXPECT_EQ(markupShownUnder(*epicQuestion, written).join(QStringLiteral("; ")).toStdString(), "");
        epicQuestion.reset();

        // The alert that a show's file cannot be opened quotes its path.
        const std::optional<std::string> refusal
            = ShowOpener::refusal(QUrl::fromLocalFile(QStringLiteral("/tmp/") + written + QStringLiteral(".png")));
        ASSERT_TRUE(refusal);
        QStringList inAlert;
        int alertShowing = 0;
        QTimer::singleShot(0, [&] {
            for (const QPointer<QWidget> &window : windows())
                if (auto *box = qobject_cast<QMessageBox *>(window.data())) {
                    inAlert << markupShownUnder(*box, written);
                    alertShowing += labelsShowing(*box, written);
                    box->done(QMessageBox::Ok);
                }
        });
        ShowOpener::modalAlert(QString::fromStdString(*refusal));
        EXPECT_EQ(inAlert.join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_EQ(alertShowing, 1);
    }
}

} // namespace
} // namespace quorl
