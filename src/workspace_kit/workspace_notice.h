#pragma once

#include <QWidget>

class QLabel;

namespace quorl {

// The one-sentence information notice of the workspace pages: wraps onto as
// many lines as the sentence needs, never cut off.
class WorkspaceNotice final : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceNotice(const QString &text, QWidget *parent = nullptr);

    QString text() const;

private:
    QLabel *m_text;
};

} // namespace quorl
