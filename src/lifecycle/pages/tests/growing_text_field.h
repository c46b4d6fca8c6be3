#pragma once

#include <QPlainTextEdit>

namespace quorl {

// A rounded text field that grows downward with its text from one line up
// to `mostLines`, then scrolls inside itself.
class GrowingTextField final : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextField(const QString &placeholder, int mostLines, QWidget *parent = nullptr);

private:
    void follow();

    int m_mostLines;
};

} // namespace quorl
