#pragma once

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorl {

class BrowserCatalog;
class ShowOpener;
struct InputDetail;

// The decision view's scrolling page of one loaded input: one reading
// column, at most 844.8 wide and centred in wider windows. The blocks a
// detail leaves empty take no room.
class InputPopoutDocument final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ShowOpener &shows;
        BrowserCatalog &browsers;
        // Opens the conversation's window, at its Files & git tab when
        // `files`; absent when the input's conversation is not among the
        // application's, so neither link shows.
        std::function<void(bool files)> openConversation;
    };

    static constexpr double columnWidth = 844.8;

    InputPopoutDocument(const InputDetail &detail, Services services, QWidget *parent = nullptr);
};

} // namespace quorl
