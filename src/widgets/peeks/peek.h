#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace quorl {

class KeyboardHold;
class SystemMotion;

namespace LifecycleParts {

// Shows the pop-out of one record over the page it was chosen from: the
// page dims behind a black veil and the pop-out rises from the bottom
// edge, sized to the page. The page opens it by setting the id and closes
// it by clearing it; a click on the veil clears it too. It lies over its
// content and follows the content's size. While a pop-out shows, the
// keyboard stays in it: the focus moves into it when it opens, Tab goes
// round its controls, and the focus goes back where it was when it closes.
class Peek final : public QWidget {
    Q_OBJECT
public:
    using Popout = std::function<QWidget *(const QUuid &id)>;
    // Called when the veil appears with the action that closes the peek;
    // what it returns is called when the veil goes. The veil registers with
    // the peek dim of its window by itself.
    using DimsWindow = std::function<std::function<void()>(std::function<void()> close)>;

    static constexpr double veilOpacity = 0.5;
    static constexpr int motionMilliseconds = 220;

    // `motion` may be null: motion is then never reduced.
    Peek(QWidget *content, Popout popout, SystemMotion *motion = nullptr);
    ~Peek() override;

    // The pop-out's size on an area: 0.94 of its width and 0.86 of its
    // height, at most 1190.4 × 1036.8.
    static QSizeF popoutSize(QSizeF area);
    // Where the settled pop-out stands on an area: standing 24 above the
    // bottom edge, or when wide W − 48 × H − 38.4, centred.
    static QRectF settledRect(QSizeF area, bool wide);

    const std::optional<QUuid> &id() const { return m_id; }
    // Opens, switches or closes; the old pop-out leaves as the new comes.
    void setId(std::optional<QUuid> id);
    void setDimsWindow(DimsWindow dims) { m_dims = std::move(dims); }
    // A wide pop-out takes nearly the whole area instead of a bottom sheet.
    void setWide(bool wide);
    // The pop-out shown now, or none.
    QWidget *popout() const { return m_card; }
    // The eased progress of the present change, 1 when settled.
    double shown() const { return m_shown; }
    // Tests set its time themselves.
    QVariantAnimation &motion() { return *m_animation; }

Q_SIGNALS:
    void idChanged(std::optional<QUuid> id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QRect cardRect(double progress) const;
    void place();
    void animate(bool opening);
    // The change has ended: the old pop-out goes, a closed peek hides.
    void settle();
    bool reducedMotion() const;
    void endRegistration();

    QPointer<QWidget> m_content;
    Popout m_make;
    QPointer<SystemMotion> m_motion;
    DimsWindow m_dims;
    std::function<void()> m_undim;
    std::optional<QUuid> m_id;
    QPointer<QWidget> m_card;
    QPointer<QWidget> m_leaving;
    QVariantAnimation *m_animation;
    KeyboardHold *m_keyboard;
    double m_shown = 0;
    bool m_wide = false;
};

} // namespace LifecycleParts

} // namespace quorl
