#include "app/app_log.h"
#include "app/archive_roots.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/setup_refresh_chain.h"
#include "conversations/conversation_git.h"
#include "conversations/views/conversation_view_services.h"
#include "conversations/views/inspector/conversation_files.h"
#include "conversations/views/transcript/transcript_link_actions.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "conversations/windows/conversation_scene.h"
#include "conversations/windows/conversation_window_view.h"
#include "core/files/resource_folders.h"
#include "core/files/user_defaults.h"
#include "core/processes/background_work.h"
#include "core/processes/serial_executor.h"
#include "governance/governance_matcher.h"
#include "governance/governance_notifications.h"
#include "governance/governance_updates.h"
#include "governance/windows/governance_window_view.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "lifecycle/views/show_opener.h"
#include "lifecycle/windows/decision/input_popout_window.h"
#include "lifecycle/windows/environments/lifecycle_environments_window.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "lifecycle/windows/item/item_window_content.h"
#include "lifecycle/windows/lifecycle_detail_window.h"
#include "lifecycle/windows/project_manager/project_manager_dock.h"
#include "lifecycle/windows/project_manager/project_manager_window.h"
#include "lifecycle/windows/story/stories_peek_cards.h"
#include "lifecycle/windows/surfaces/surface_detail_content.h"
#include "lifecycle/windows/tests/test_window_content.h"
#include "lifecycle/windows/work/work_popout_window.h"
#include "migration/views/migration_assistant_window.h"
#include "platform/desktop/dbus_desktop_notifications.h"
#include "platform/desktop/dbus_desktop_presence.h"
#include "platform/desktop/dbus_system_activity.h"
#include "platform/desktop/desktop_files.h"
#include "platform/desktop/file_reveal.h"
#include "platform/desktop/termination_signals.h"
#include "platform/desktop/user_base_folder.h"
#include "platform/secrets/secret_store.h"
#include "platform/secrets/session_secret_store.h"
#include "platform/theme/appearance.h"
#include "platform/theme/application_icon.h"
#include "platform/theme/system_colour_scheme.h"
#include "platform/theme/system_motion.h"
#include "platform/views/browser_alert.h"
#include "platform/views/desktop_failure_alert.h"
#include "platform/views/plain_message_box.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_fitting.h"
#include "platform/watching/inotify_file_watching.h"
#include "record/project_store.h"
#include "registry/registry_library.h"
#include "registry/registry_publication.h"
#include "registry/shared_registry.h"
#include "registry/windows/pattern_import_window.h"
#include "shell/documents/native_documents.h"
#include "shell/help/about_box.h"
#include "shell/help/native_feedback_form.h"
#include "shell/help/native_guide_view.h"
#include "shell/menus/commands_window.h"
#include "shell/menus/quorl_menu_bars.h"
#include "shell/project_settings/workspace_project_settings.h"
#include "shell/settings/settings_scene.h"
#include "shell/settings/update_controller.h"
#include "shell/start/application_wiring.h"
#include "shell/start/command_line.h"
#include "shell/start/quorl_native_app.h"
#include "shell/start/single_instance.h"
#include "shell/start/waiting_start_notice.h"
#include "shell/tray/attention_tray.h"
#include "widgets/buttons/return_presses_buttons.h"
#include "widgets/style/focus_rescue.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/reading_tab_order.h"
#include "widgets/style/thin_scroll_bars.h"
#include "widgets/text/plain_labels.h"
#include "window_kit/project_window_registry.h"
#include "workspace/views/terminal_window.h"
#include "workspace/workspace_git_model.h"
#include "widgets/buttons/button_looks.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSessionManager>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

std::map<std::string, std::string> processEnvironment()
{
    std::map<std::string, std::string> result;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &key : environment.keys())
        result[key.toStdString()] = environment.value(key).toStdString();
    return result;
}

void report(quorl::AppModel &root, const std::string &line)
{
    std::printf("quorl: %s\n", line.c_str());
    std::fflush(stdout);
    root.log().record(line, quorl::LogCategory::app);
}

// Said once the session's record has opened, or failed to: the window
// does not wait for that.
QCoro::Task<void> reportProject(QPointer<quorl::AppModel> root, QPointer<quorl::AppModel> session)
{
    auto settled = session->recordSettled();
    co_await std::move(settled);
    if (!root || !session || !session->project())
        co_return;
    const auto &project = *session->project();
    if (const auto &store = session->record())
        report(*root, "opened project " + project.string() + " with its record " + store->url().string());
    else
        report(*root,
            "opened project " + project.string()
                + " without its record: " + session->recordIssue().value_or("unknown reason"));
}

void reportStart(quorl::AppModel &root, const std::filesystem::path &resources)
{
    report(root, "state directory " + root.stateDirectory().string());
    report(root, "resources " + resources.string());
    for (const auto &session : root.shared().sessions())
        quorl::startDetached(reportProject(&root, session.get()), root.sharedLog());
    if (const auto &issue = root.issue())
        report(root, "issue: " + *issue);
    if (const auto &issue = root.shared().settingsIssue())
        report(root, "settings issue: " + *issue);
    report(root, "running");
}

// A setup refresh that had begun when the quit came runs to its end, as
// refreshes do, rather than being dropped halfway through its record
// writes; a stuck one is given up after a few seconds.
void finishSetupRefreshes(quorl::AppModel &root)
{
    const auto refreshing = [&root] {
        for (const auto &session : root.shared().sessions())
            if (session->projectSetupTask.isActive())
                return true;
        return false;
    };
    const QDeadlineTimer deadline(std::chrono::seconds(5));
    while (refreshing() && !deadline.hasExpired()) {
        QEventLoop wait;
        QTimer::singleShot(20, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    // The help and the version are answered before the application object
    // is made, which needs a display; without one, what cannot be followed
    // is said too, and else that a graphical session is needed, each in one
    // line rather than Qt's abort.
    const std::vector<std::string> givenArguments(argv, argv + argc);
    const auto early = quorl::CommandLine::read(givenArguments, std::filesystem::current_path());
    if (early.answer) {
        std::fputs(qPrintable(*early.answer), stdout);
        return 0;
    }
    if (const auto missing = quorl::CommandLine::missingSession(processEnvironment(), givenArguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(early.error.value_or(*missing)));
        return early.error ? 2 : 1;
    }
    QApplication application(argc, argv);
    // Thin overlay scroll bars everywhere, as the theme draws its lists.
    QApplication::setStyle(new quorl::ThinScrollBarStyle);
    // Alerts and questions draw their buttons in the application's looks.
    quorl::drawAlertButtonsInVerdictLooks();
    // Wherever the keyboard focus goes, it shows.
    quorl::FocusRing focusRing;
    // A control drawn anew keeps the keyboard where the person had it.
    quorl::FocusRescue focusRescue;
    // Every label and tooltip draws its text as written, never as markup.
    quorl::PlainLabels plainLabels;
    // Return presses the focused button, as on the rest of the desktop.
    quorl::ReturnPressesButtons returnPressesButtons;
    // Tab goes through every window in reading order.
    quorl::ReadingTabOrder readingTabOrder;
    // Every window opens inside the screen's free area, its frame counted.
    quorl::WindowFitting windowFitting;
    // Every window reads as a frame to assistive technology.
    quorl::announceWindowsAsFrames();
    QCoreApplication::setApplicationName(QStringLiteral("Quorl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorl"));
    QApplication::setWindowIcon(quorl::applicationIcon());
    // The application keeps running with no window: agents, timers and the
    // tray go on until the person quits.
    QApplication::setQuitOnLastWindowClosed(false);

    // Read again without the options Qt has taken out of argv for itself.
    const quorl::CommandLine line = quorl::CommandLine::read({argv, argv + argc}, std::filesystem::current_path());
    if (line.error) {
        std::fprintf(stderr, "%s\n", qPrintable(*line.error));
        // A start from the desktop shows no standard error.
        quorl::startRefusal(*line.error)->exec();
        return 2;
    }
    const quorl::InstanceRequest &request = line.request;

    quorl::SystemClock &clock = quorl::SystemClock::shared();
    const auto environment = processEnvironment();
    quorl::AgentResources resources;
    resources.packaged = quorl::ResourceFolders::installed(QCoreApplication::applicationDirPath().toStdString());
    // A package build has no checkout: its own folders are the only ones.
    resources.development = quorl::ResourceFolders::checkout().value_or(*resources.packaged);
    resources.programs =
        quorl::ResourceFolders::installedPrograms(QCoreApplication::applicationDirPath().toStdString());
    // The model opens the project the command line named, in whichever
    // form it was given.
    std::vector<std::string> startArguments =
        line.modelArguments(QCoreApplication::applicationFilePath().toStdString());
    quorl::DBusSystemActivity systemActivity;
    quorl::InotifyFileWatching fileWatching;
    // The desktop's services, the signal handling and the root come only
    // after a later start has handed over and left; they are declared
    // here so that they outlive the wiring's root, as before.
    std::optional<quorl::DBusDesktopNotifications> notifications;
    std::optional<quorl::DBusDesktopPresence> presence;
    // Caught before anything is announced: a termination that follows the
    // announcement at once must still take the orderly way out. It waits
    // in the signal pipe until the event loop runs.
    std::optional<quorl::TerminationSignals> signals;
    quorl::ApplicationWiring wiring({clock, systemActivity, fileWatching}, environment, resources,
                                    std::move(startArguments));
    quorl::AppServices &services = wiring.services();
    quorl::NotificationHub &hub = wiring.hub();

    // One application per state folder: a later start hands over what it
    // was given and leaves, however long the running one takes to answer.
    quorl::SingleInstance instance(wiring.stateDirectory());
    std::unique_ptr<QMessageBox> waitingNotice;
    instance.stillWaiting = [&instance, &waitingNotice](const std::string &sentence) {
        waitingNotice = quorl::showWaitingStartNotice(sentence, [&instance] { instance.stopWaiting(); });
    };
    switch (instance.claim(request)) {
        case quorl::InstanceClaim::handedOver:
            return 0;
        case quorl::InstanceClaim::gaveUp:
            return 1;
        case quorl::InstanceClaim::refused:
            std::fprintf(stderr, "quorl: %s\n", qPrintable(instance.issue()));
            quorl::startRefusal(instance.issue())->exec();
            return 1;
        case quorl::InstanceClaim::first:
            break;
    }
    waitingNotice.reset();
    if (!instance.listen())
        std::fprintf(stderr, "quorl: later starts cannot reach this one: %s\n", qPrintable(instance.issue()));

    services.notifications = &notifications.emplace();
    services.presence = &presence.emplace();
    services.chooseFolder = []() -> std::optional<std::filesystem::path> {
        const QString folder = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Open Project"));
        if (folder.isEmpty())
            return std::nullopt;
        return std::filesystem::path(folder.toStdString());
    };
    services.chooseNewProjectFolder =
        [](const quorl::NewProjectFolderRequest &request) -> std::optional<std::filesystem::path> {
        // The desktop's file chooser (through its portal under a sandbox)
        // has no message line of its own: the title carries the message,
        // the confirming button the request's title.
        QFileDialog dialog(nullptr, QString::fromStdString(request.message));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.title));
        if (request.startingFolder)
            dialog.setDirectory(QString::fromStdString(request.startingFolder->string()));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return std::filesystem::path(dialog.selectedFiles().front().toStdString());
    };
    services.confirmNewProjectFolder = [](const quorl::NewProjectFolder::Warning &warning) {
        quorl::PlainMessageBox box(QMessageBox::Warning, QString::fromStdString(warning.title),
                                   QString::fromStdString(warning.title), QMessageBox::NoButton);
        box.setInformativeText(QString::fromStdString(warning.detail));
        QPushButton *create = box.addButton(QStringLiteral("Create Here"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(create);
        box.exec();
        return box.clickedButton() == create;
    };
    signals.emplace();
    quorl::AppModel &root = wiring.makeRoot();
    // The installed folder beside the binary wins over the checkout's.
    const bool packaged = resources.packaged && std::filesystem::is_directory(*resources.packaged);
    const std::filesystem::path resourceFolder = packaged ? *resources.packaged : resources.development;
    reportStart(root, resourceFolder);

    const std::filesystem::path configFolder =
        quorl::userBaseFolder(environment, "XDG_CONFIG_HOME", services.home / ".config");
    const std::filesystem::path defaultsFile = configFolder / "Quorl" / "Quorl.conf";
    quorl::UserDefaults defaults(defaultsFile, root.userDefaultsTeller(defaultsFile));
    quorl::PortalColourScheme systemScheme;
    quorl::Appearance appearance(defaults, systemScheme);
    quorl::SystemBrowserDesktop browserDesktop;
    // The registry: a build without its configuration file counts no
    // patterns for the setup checks and sends nothing anywhere.
    quorl::GovernanceUpdates governanceUpdates(hub);
    const std::filesystem::path secretsFallback = wiring.stateDirectory() / "Registry sign-in.json";
    quorl::SharedRegistry registry(
        {clock, browserDesktop, &defaults,
         quorl::SharedRegistry::shipped(resourceFolder),
         [secretsFallback] { return quorl::sessionSecretStore(secretsFallback); },
         quorl::RegistryPublicationStore::standardDirectory(environment), &governanceUpdates, quorl::RegistryHTTP(),
         [&root](const std::string &sentence) { root.reportStartUpProblem(sentence); }});
    root.shared().registryPatternCount = registry.patternCount();
    quorl::PortalMotion motion;
    quorl::SystemDesktopFiles desktopFiles;
    quorl::ShowOpener shows(root.shared().browserOpener(), desktopFiles);
    quorl::SceneRegistry scenes;
    quorl::LifecycleReading reading = quorl::LifecycleReading::system();
    reading.governance = services.governance;
    quorl::ConversationViewServices conversationServices{clock,
                                                         hub,
                                                         motion,
                                                         shows,
                                                         root.shared().browserCatalog(),
                                                         {},
                                                         reading,
                                                         quorl::transcriptLinkActions(root.shared(), quorl::archiveRoots(root)),
                                                         {},
                                                         &scenes};
    conversationServices.openConversationWindow = [&scenes](const QUuid &id, bool preview) {
        scenes.open(QStringLiteral("conversation"),
                    quorl::windowValue(quorl::ConversationWindowTarget{id, preview, std::nullopt}));
    };
    // The decision window: the conversation header's input chip and the
    // review and green-light prompts open it for their input.
    quorl::declareInputPopoutScene(scenes, root, [&clock, &shows, &root, &scenes] {
        return quorl::DecisionServices{clock, shows, root.shared().browserCatalog(), &scenes, {}};
    });
    quorl::declareEnvironmentsScene(scenes, root, {clock, hub});
    // The project's own settings: the status bar's project button, its
    // gearshape and the Project Settings menu item open it.
    quorl::declareProjectSettingsScene(scenes, root, {clock, hub, nullptr, std::nullopt});
    quorl::declareMigrationAssistantScene(scenes, root);
    // The registry page and the review of pattern-install links make the
    // shared registry library only once one of them is shown.
    const auto registryReviews = [&registry, &clock, &hub, &governanceUpdates,
                                  openWeb = conversationServices.links.openWeb] {
        return quorl::RegistryReview::Services{registry.library(), clock, hub, &governanceUpdates, openWeb};
    };
    quorl::declarePatternImportScene(scenes, root, registryReviews);
    // The application's own windows: the guide (with the feedback form under
    // its Feedback entry), the slash commands of the project last in front,
    // and feedback.
    quorl::RegistryAccount *registryAccount = &registry.library().account();
    quorl::FrontProjectSession frontSession(root);
    const auto frontPage = [&frontSession] { return frontSession.session().section(); };
    quorl::declareGuideScene(scenes, resourceFolder, clock,
                             [&root, registryAccount, frontPage](QWidget *parent) {
                                 auto *form = new quorl::NativeFeedbackForm(root, registryAccount);
                                 form->setPlace(frontPage);
                                 return quorl::NativeFeedbackView::framed(form, parent);
                             });
    quorl::declareCommandsScene(scenes, frontSession);
    quorl::declareFeedbackScene(scenes, root, registryAccount, frontPage);
    // Linux has no update framework: the checker says so and never reaches
    // the feed.
    quorl::DesktopFileReveal settingsReveal(quorl::alertDesktopFailure);
    quorl::UpdateController updates(std::make_unique<quorl::UnavailableSoftwareUpdater>(), clock, "updates.quorl.app");
    quorl::declareSettingsScene(scenes, root, registry.configuration() && registry.configuration()->testAPIURL,
                                {&appearance, [&registry] { return &registry.library(); }, &updates,
                                 [&scenes](const QString &scene) { scenes.open(scene); },
                                 quorl::openOnDesktopOrAlert, quorl::openOnDesktopOrAlert, &settingsReveal});
    conversationServices.openDecision = [&scenes](const quorl::InputPopoutTarget &target) {
        quorl::openDecisionWindow(scenes, target);
    };
    quorl::declareConversationScene(scenes, root, quorl::conversationWindowView(conversationServices));
    // An epic, a story or a release of a project in a window of its own.
    quorl::declareWorkPopoutScene(scenes, root, {&conversationServices, &defaults});
    // The project manager's own window of each project; declared before the
    // commands, whose View menu offers it once it exists.
    quorl::declareProjectManagerScene(scenes, root, {&conversationServices, &scenes});
    // The windows of one item, test or surface of a record; a kind without
    // its content yet is not opened.
    quorl::NativeDocuments documents(scenes, quorl::NativeDocuments::standardServices(fileWatching, clock));
    {
        quorl::LifecycleDetailWindow::Contents detailContents;
        detailContents.test = quorl::testWindowContent(documents);
        detailContents.surface = quorl::surfaceDetailContent();
        detailContents.item = quorl::itemWindowContent(&conversationServices, &defaults);
        quorl::declareLifecycleDetailScene(scenes, root, std::move(detailContents));
    }
    // A pattern or principle in a window of its own, beside its authoring
    // conversation.
    quorl::DesktopFileReveal documentReveal(quorl::alertDesktopFailure);
    quorl::declareGovernanceScene(scenes, root, [&hub, &conversationServices, &documentReveal, &defaults, &registry, &documents] {
        quorl::GovernanceDetail::Services made(hub);
        made.conversations = &conversationServices;
        made.reveal = &documentReveal;
        made.defaults = &defaults;
        made.registry = &registry.library();
        made.documents = &documents;
        quorl::GovernanceDetail::useStandardPrompts(made);
        return made;
    });
    {
        auto gitReads = std::make_shared<const quorl::ConversationGit>(clock);
        auto reveal = std::make_shared<quorl::DesktopFileReveal>(quorl::alertDesktopFailure);
        conversationServices.inspector.reveal = reveal;
        conversationServices.inspector.openConversation = conversationServices.openConversationWindow;
        // A kind whose window is not there yet opens nothing.
        conversationServices.inspector.openDetail = [&scenes](const quorl::LifecycleDetailTarget &target) {
            scenes.open(QStringLiteral("lifecycle-detail"), quorl::windowValue(target));
        };
        conversationServices.inspector.makeFiles = [gitReads, reveal, &documents, &clock](
                                                       std::shared_ptr<quorl::ConversationRuntime> runtime,
                                                       bool preview, QWidget *parent) -> QWidget * {
            return new quorl::ConversationFiles(std::move(runtime), preview,
                                                quorl::ConversationFilesServices{gitReads, documents, reveal, clock},
                                                parent);
        };
    }
    quorl::ProjectWindowRegistry projectWindows;
    const quorl::ConversationGit git(clock);
    quorl::QuorlNativeApp shell(root, scenes, projectWindows,
                                {scenes, conversationServices, git,
                                 quorl::lifecycleSectionPages(documents,
                                                              {&scenes, &conversationServices, &motion, &defaults,
                                                               quorl::epicPeekCards(&conversationServices),
                                                               quorl::storyPeekCards(&conversationServices, &defaults),
                                                               quorl::inputPeekCards(&conversationServices),
                                                               [&registry] { return &registry.library(); },
                                                               &governanceUpdates}),
                                 [&registry] { return &registry.library(); },
                                 [registryReviews, &hub](quorl::AppModel &session, const quorl::RegistryReviewTarget &target,
                                                         QWidget *parent) -> QDialog * {
                                     if (!session.project())
                                         return nullptr;
                                     return new quorl::RegistryReview(
                                         *session.project(), target,
                                         [&hub](const quorl::GovernanceItem &) {
                                             hub.post(quorl::governanceSavedNotification, nullptr);
                                         },
                                         registryReviews(), parent);
                                 }});
    shell.delegate().quit.editedDocuments = [&documents] { return !documents.editedDocuments().empty(); };
    // Work that must not be cut off by quitting, one entry for each kind.
    shell.delegate().quit.recording = quorl::AppDelegate::QuitChecks::anyUnderWay({
        [] { return quorl::WorkspaceGitModel::activeCommits() > 0; },
        [&registry] { return registry.publishing(); },
    });
    quorl::QuorlCommands commands(
        root, {[] {
                   auto *box = new quorl::AboutBox(QApplication::activeWindow());
                   box->setAttribute(Qt::WA_DeleteOnClose);
                   box->show();
               },
               [&shell] { shell.requestQuit(); }, [&scenes](const QString &scene) { scenes.open(scene); },
               [&documents](const std::optional<std::filesystem::path> &folder) { documents.openAsking(folder); },
               scenes.scene(QStringLiteral("project-manager"))
                   ? std::function<void(quorl::AppModel &)>(
                         [&scenes](quorl::AppModel &session) { quorl::openProjectManagerWindow(session, &scenes); })
                   : nullptr,
               [&scenes](quorl::AppModel &session) { quorl::openMigrationAssistant(scenes, session); },
               [&scenes](const QString &scene) { return scenes.scene(scene) != nullptr; },
               [&scenes] { scenes.open(QStringLiteral("app-settings")); }, &updates});
    // The terminals the projects share get windows of their own, and the
    // conversations that wait on the person show in the tray.
    quorl::TerminalWindow::presentFor(root.shared());
    std::unique_ptr<quorl::AttentionTray> tray;
    if (root.shared().attention)
        tray = std::make_unique<quorl::AttentionTray>(root, *root.shared().attention, [&shell] { shell.requestQuit(); });
    // Where the tray shows, it brings the program back after its last
    // window; without it, closing the last window quits.
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &shell, [&shell, &tray] {
        if (tray && tray->shown())
            return;
        // A window closes inside its own events; the guard asks once those
        // are done.
        QTimer::singleShot(0, &shell, [&shell] { shell.lastWindowClosed(); });
    });

    QObject::connect(&instance, &quorl::SingleInstance::received, &shell,
                     [&shell](const quorl::InstanceRequest &request) { shell.receive(request); });
    // This start's own links wait for the handler the first window installs.
    {
        std::vector<QUrl> links;
        for (const std::string &url : request.urls)
            links.emplace_back(QString::fromStdString(url));
        shell.delegate().openURLs(links);
    }
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &shell,
                     [&shell](QSessionManager &manager) { shell.commitData(manager); });
    QObject::connect(&*signals, &quorl::TerminationSignals::received, &application, [&](int signalNumber) {
        report(root, "signal " + std::to_string(signalNumber) + " received; shutting down");
        root.shared().terminating = true;
        root.saveConversationDrafts();
        root.shutdown();
        QCoreApplication::quit();
    });
    // Every window carries the menu bar, the first launcher too.
    quorl::QuorlMenuBars menuBars(commands);
    shell.start();
    updates.start({{}, packaged});
    const int status = application.exec();
    // A coverage scan still matching files would hold the end up for as
    // long as its script takes, and the script would run on after it.
    quorl::GovernanceMatcher::stopForTheProgramsEnd();
    finishSetupRefreshes(root);
    // A record write still on a store's worker ends before the exit tears
    // down what it uses.
    quorl::SerialExecutor::finishJobsInFlight(std::chrono::seconds(5));
    // What the shutdown ended (requests to agents that were still being
    // answered, reads and scans that were still on a worker thread) resumes
    // on the next turns of the loop and must finish before the model it
    // holds goes.
    quorl::finishBackgroundWork(std::chrono::seconds(5));
    // The tray and the windows go before the model they show; the tray
    // first, since its menu is one of the top-level widgets.
    tray.reset();
    std::vector<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        windows.emplace_back(window);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    return status;
}
