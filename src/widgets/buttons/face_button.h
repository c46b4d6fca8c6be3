#pragma once

#include <QAbstractButton>

namespace quorl {

// A plain button whose face is the widgets laid into it; they leave the
// pointer to the button, which draws nothing of its own.
class FaceButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit FaceButton(QWidget *face, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorl
