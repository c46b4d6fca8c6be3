#pragma once

#include "platform/theme/quorl_theme.h"

#include <QWidget>

namespace quorl {

// The path as one line to read: each control character, which a font draws
// as nothing or as a break of the line, reads as its control picture (␊ for
// a line feed, ␉ for a tab, ␡ for delete), so that "new␊line.txt" is not
// taken for "newline.txt", nor for two paths.
QString visiblePath(const QString &path);

// A path in at most two lines: broken anywhere, since a path has no spaces
// to break at, and shortened in its middle when two lines do not hold it,
// so both its folder and its file name stay in sight. Its control
// characters show (visiblePath).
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
    QString m_visible;
    ThemeColour m_colour;
    mutable Broken m_broken;
};

} // namespace quorl
