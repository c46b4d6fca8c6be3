#include "conversations/views/transcript/transcript_link_actions.h"

#include "app/browser_routes.h"
#include "app/model/app_shared.h"
#include "platform/desktop/file_reveal.h"
#include "platform/views/browser_menus.h"
#include "platform/views/desktop_failure_alert.h"

namespace quorl {

TranscriptLinkActions transcriptLinkActions(AppShared &shared, std::vector<std::filesystem::path> archiveRoots)
{
    TranscriptLinkActions links;
    AppShared *owner = &shared;
    links.openWeb = [owner](const QUrl &link) {
        if (owner->browserRoutes)
            owner->browserRoutes->open(link);
    };
    links.openWithMenu = [owner](const QUrl &link, QWidget *parent) {
        return openWithMenu(link, owner->browserCatalog(), owner->browserOpener(), parent);
    };
    links.openMail = openOnDesktopOrAlert;
    links.reveal = std::make_shared<DesktopFileReveal>(alertDesktopFailure);
    links.archiveRoots = std::move(archiveRoots);
    return links;
}

} // namespace quorl
