#pragma once

class QUrl;

namespace quorl {

// The application's one way of following a link out of its own text; the
// shell's link handler fills it.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void open(const QUrl &link) = 0;
};

// Whether text the agents wrote may carry this link: web and mail links and
// the application's own schemes. Anything else is shown as plain text.
bool isOpenableLink(const QUrl &link);

} // namespace quorl
