#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace quorl {

class SystemMotion;

namespace LifecycleParts {
class Peek;
}

// A work card (an epic, a story, a decision, a release) shown over its page
// on a darkened scrim, without leaving the page. The page owns which card
// is open: it hands the card in to open the peek and null to close it. A
// click on the scrim, or on the window's dimmed chrome, asks the page to
// close it through `close`.
class WorkPeek final : public QObject {
    Q_OBJECT
public:
    // `motion` may be null: motion is then never reduced.
    WorkPeek(QWidget *page, bool wide, std::function<void()> close, SystemMotion *motion = nullptr);
    ~WorkPeek() override;

    // The peek takes the card; a new card replaces the one shown.
    void setCard(QWidget *card);
    QWidget *card() const;
    LifecycleParts::Peek &peek() const;

private:
    QPointer<LifecycleParts::Peek> m_peek;
    std::function<void()> m_close;
    QPointer<QWidget> m_pending;
    bool m_closing = false;
};

} // namespace quorl
