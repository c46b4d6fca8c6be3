#pragma once

#include "platform/theme/project_palette.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;

namespace quorl {

namespace LifecycleParts {
class PopoutHead;
}

// The head of every work card: its kicker and warnings, and in a peek the
// controls that pop the card out and close it; in its own window the
// project's trail on the project's colours instead.
class WorkPopoutHead final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kickerSize = 11;

    struct Fields {
        QString kicker;
        bool windowed = false;
        ProjectPalette palette;
        std::vector<std::string> warnings;
        // None leaves the pop-out control out: no window can take the card.
        std::function<void()> popOut;
        std::function<void()> close;
        bool opensConversation = false;
        // Shown in a window only; may be null.
        QWidget *trail = nullptr;
    };

    explicit WorkPopoutHead(Fields fields, QWidget *parent = nullptr);

    bool windowed() const { return m_windowed; }
    QLabel &kicker() const { return *m_kicker; }
    // Null when the head offers no such control.
    QAbstractButton *popOutButton() const;
    QAbstractButton *closeButton() const;

private:
    bool m_windowed;
    QLabel *m_kicker;
    LifecycleParts::PopoutHead *m_head;
};

} // namespace quorl
