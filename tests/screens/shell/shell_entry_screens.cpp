#include "screens/screen_catalog.h"
#include "shell/help/about_box.h"
#include "support/views/view_fixture.h"
#include "window_kit/app_delegate.h"
#include "window_kit/project_scoped.h"
#include "window_kit/unavailable_content.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

QWidget *notOpen()
{
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    auto *label = new QLabel(QString::fromUtf8(ProjectScoped::notOpen), window);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return window;
}

} // namespace

void addShellEntryScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("shell");
    const std::pair<QuitAlert, const char *> alerts[] = {
        {QuitAlert::recording, "quit-alert-recording"},
        {QuitAlert::unsavedEdit, "quit-alert-unsaved-edit"},
        {QuitAlert::editedDocuments, "quit-alert-edited-documents"},
        {QuitAlert::draftsUnsaved, "quit-alert-drafts"},
        {QuitAlert::runningWork, "quit-alert-running-work"},
    };
    for (const auto &[alert, name] : alerts)
        catalog.add({area, QString::fromUtf8(name), {520, 200}, [alert = alert](ViewFixture &) -> QWidget * {
                         return quitAlertBox(alert);
                     }});
    catalog.add({area, QStringLiteral("about-box"), {360, 280}, [](ViewFixture &) -> QWidget * {
                     // The version the build stamps; the harness has none of its own.
                     QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
                     return new AboutBox;
                 }});
    catalog.add({area, QStringLiteral("project-not-open"), {600, 400}, [](ViewFixture &) { return notOpen(); }});
    catalog.add({area, QStringLiteral("conversation-unavailable"), {600, 400}, [](ViewFixture &) -> QWidget * {
                     return new UnavailableContent(QStringLiteral("Conversation unavailable"),
                                                   QStringLiteral("bubble.left"),
                                                   QStringLiteral("This conversation is no longer in Quorl’s storage."));
                 }});
}

} // namespace quorl::testing
