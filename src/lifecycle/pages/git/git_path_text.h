#pragma once

#include "platform/theme/quorl_theme.h"

#include <QWidget>

namespace quorl {

// A text in at most a few lines: broken at spaces, or anywhere in a word
// longer than a line, and shortened where `elide` says when the lines do
// not hold it. Only as much of a long text as surely fills the lines is
// laid out, so a subject of a megabyte costs what one of a line does.
class GitLinesText : public QWidget {
    Q_OBJECT

public:
    GitLinesText(QString text, int lines, Qt::TextElideMode elide, ThemeColour colour, const QFont &font,
                 QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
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
    // The part of the text laid out at `width`: all of it, or a start (and
    // an end, shortened in its middle) that needs more than the lines.
    QString bounded(int width) const;
    // The text at `width` and its lines, kept for the last width asked:
    // the layouts measure a row several times for one width and its paint
    // draws it at that width, and breaking the text takes a layout of it.
    struct Broken {
        int width = -1;
        QString shown;
        int lines = 0;
    };
    const Broken &brokenAt(int width) const;

    QString m_text;
    int m_lines;
    Qt::TextElideMode m_elide;
    ThemeColour m_colour;
    mutable Broken m_broken;
};

// A path in at most two lines: broken anywhere, since a path has no spaces
// to break at, and shortened in its middle when two lines do not hold it,
// so both its folder and its file name stay in sight. Its control
// characters show (visiblePath).
class GitPathText final : public GitLinesText {
    Q_OBJECT

public:
    GitPathText(QString path, ThemeColour colour, const QFont &font, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace quorl
