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
    void changeEvent(QEvent *event) override;

private:
    int lineCount(const QString &text, int width) const;
    // The text at `width` and its lines, kept for the last width asked:
    // the layouts measure a row several times for one width and its paint
    // draws it at that width, and breaking the text takes a layout of it.
    struct Broken {
        int width = -1;
        QString shown;
        int lines = 0;
    };
    const Broken &brokenAt(int width) const;

    QString m_path;
    ThemeColour m_colour;
    mutable Broken m_broken;
};

} // namespace quorl
