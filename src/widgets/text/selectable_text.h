#pragma once

#include "platform/theme/quorl_theme.h"

#include <QTextEdit>

namespace quorl {

// Plain text the person can select and copy as it is, drawn as a label
// draws it but wrapped at spaces and, where a word is longer than a line
// (a path or a name of hundreds of characters in an error), anywhere inside
// that word, so that nothing runs past either side. A label wraps only at
// words; breaking its text with invisible spaces would put them into what
// is copied.
class SelectableText final : public QTextEdit {
    Q_OBJECT
public:
    SelectableText(ThemeColour colour, const QFont &font, Qt::Alignment alignment, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    ThemeColour m_colour;
};

} // namespace quorl
