#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace quorl {
class GitSheet;
}

namespace quorl::GovernanceSheetParts {

// What the sheets about one library file share.

// The sheet's column, inset 24 points on every side with `spacing` between
// its rows, headed by the title (24 points, semibold) and "Done".
QVBoxLayout *column(GitSheet &sheet, const QString &title, int spacing);
// An indeterminate progress indicator at the top of the space it is given.
QWidget *loading();
// A failure's sentence in red, selectable, from the top left.
QLabel *failure(const QString &name);

} // namespace quorl::GovernanceSheetParts
