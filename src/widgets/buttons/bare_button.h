#pragma once

#include <QPushButton>

namespace quorl {

// A push button that draws nothing of its own: the widgets inside it show
// its face, and leave the pointer to it. It is as large as the layout it
// holds, where it holds one. A style sheet that blanked its face would also
// repaint the colours of what is inside, and cost each button its polishing.
class BareButton final : public QPushButton {
    Q_OBJECT
public:
    explicit BareButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorl
