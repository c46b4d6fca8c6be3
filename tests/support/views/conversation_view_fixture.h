#pragma once

#include "conversations/views/conversation_view_services.h"
#include "lifecycle/views/show_opener.h"
#include "support/views/browser_catalog_fixture.h"
#include "support/views/fixed_motion.h"
#include "support/views/inert_desktop_files.h"

#include <QUuid>

#include <utility>
#include <vector>

namespace quorl::testing {

// What conversation views are given in tests and scenes: the caller's clock
// and hub, a still desktop, openers that open nothing, and a record of the
// decision and conversation windows asked for.
class ConversationViewFixture {
public:
    ConversationViewFixture(Clock &clock, NotificationHub &hub, LifecycleReading reading)
        : services{clock,
                   hub,
                   motion,
                   opener,
                   browsers.catalog,
                   [this](const InputPopoutTarget &target) { decisions.push_back(target); },
                   std::move(reading),
                   {},
                   [this](const QUuid &id, bool preview) { windows.emplace_back(id, preview); }}
    {
    }

    FixedMotion motion;
    BrowserCatalogFixture browsers{BrowserCatalogFixture::sample()};
    InertDesktopFiles files;
    ShowOpener opener{browsers.opener, files, [](const QString &) {}};
    std::vector<InputPopoutTarget> decisions;
    std::vector<std::pair<QUuid, bool>> windows;
    ConversationViewServices services;
};

} // namespace quorl::testing
