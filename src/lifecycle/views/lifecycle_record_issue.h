#pragma once

#include <QWidget>

class QLabel;

namespace quorl {

// Shown in place of a page whose record could not be read: the reason, in
// the destructive colour and selectable, over the whole page.
class LifecycleRecordIssue final : public QWidget {
    Q_OBJECT
public:
    explicit LifecycleRecordIssue(const QString &text, QWidget *parent = nullptr);

    QLabel &text() const { return *m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
};

} // namespace quorl
