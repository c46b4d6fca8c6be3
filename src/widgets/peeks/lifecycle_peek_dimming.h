#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace quorl {

class LifecyclePeekDim;

// The veil over the parts of a project window a peek does not cover (its
// header and status bar): black at half opacity while any peek is open, a
// click closing the topmost one; otherwise nothing, and clicks pass
// through. It fades in and out.
class LifecyclePeekDimming final : public QWidget {
    Q_OBJECT
public:
    static constexpr double dimOpacity = 0.5;
    static constexpr int fadeMilliseconds = 200;

    LifecyclePeekDimming(LifecyclePeekDim *dim, QWidget *parent = nullptr);

    // The opacity drawn now, 0 to dimOpacity.
    double opacity() const { return m_opacity; }
    // Tests set its time themselves.
    QVariantAnimation &fade() { return *m_fade; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void follow();

    QPointer<LifecyclePeekDim> m_dim;
    QVariantAnimation *m_fade;
    double m_opacity = 0;
};

} // namespace quorl
