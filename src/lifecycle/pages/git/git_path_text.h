#pragma once

#include "platform/theme/quorl_theme.h"

#include <QWidget>

namespace quorl {

// A path in at most two lines: broken anywhere, since a path has no spaces
// to break at, and shortened in its middle when two lines do not hold it,
// so both its folder and its file name stay in sight.
class GitPathText final : public QWidget {
    Q_OBJECT

public:
    GitPathText(QString path, ThemeColour colour, const QFont &font, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    // The text as drawn at this width.
    QString shown(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int lineCount(const QString &text, int width) const;

    QString m_path;
    ThemeColour m_colour;
};

} // namespace quorl
