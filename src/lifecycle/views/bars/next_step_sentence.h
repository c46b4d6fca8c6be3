#pragma once

#include <QWidget>

namespace quorl {

// What happens next, in one or two lines: the lead in semibold, the rest
// in the muted colour directly after it. A longer sentence is cut at the
// end of the second line with an ellipsis.
class NextStepSentence final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumLines = 2;

    NextStepSentence(QString lead, QString rest, QWidget *parent = nullptr);

    const QString &lead() const { return m_lead; }
    const QString &rest() const { return m_rest; }
    // The lines the sentence takes at `width`, at most two.
    int lineCount(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont leadFont() const;
    QFont restFont() const;

    QString m_lead;
    QString m_rest;
};

} // namespace quorl
