#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace quorl {

// A text in the monospaced face at 12 that the person can select and copy,
// its wrapped lines kept to the trailing edge (or the leading one).
QLabel *settingsCodeText(const QString &text, bool trailing = true, QWidget *parent = nullptr);

} // namespace quorl
