#pragma once

#include <QWidget>

class QLabel;

namespace quorl {

// The boxed line that says why an input waits on the person; amber when
// the input holds up work. It grows in height with its text.
class WhyCallout final : public QWidget {
    Q_OBJECT
public:
    WhyCallout(bool holding, const QString &symbol, const QString &text, QWidget *parent = nullptr);

    bool holding() const { return m_holding; }
    QLabel &label() const { return *m_label; }

    // As tall as its text is at the width it is given, never taller.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int textWidth(int width) const;

    bool m_holding;
    QWidget *m_mark;
    QLabel *m_label;
};

} // namespace quorl
