#pragma once

#include <QPointer>
#include <QToolButton>

namespace quorl {

class TranscriptViewport;

// "Latest": jumps to the newest message and follows new replies. Shown
// only while the viewport's latest text is out of sight; hidden it takes
// no room.
class TranscriptNavigation final : public QToolButton {
    Q_OBJECT

public:
    explicit TranscriptNavigation(TranscriptViewport &viewport, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void drawIcon();

    QPointer<TranscriptViewport> m_viewport;
};

} // namespace quorl
