#pragma once

#include "platform/theme/quorl_theme.h"

#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace quorl {

// Paths one a line in one read-only text: selectable, scrolled and a
// single Tab stop (a pane named "Files") however many paths it holds. A
// label a path made a commit of 50,000 files stand still for a minute,
// the window ordering their Tab stops and measuring every one of them.
// Control characters show (visiblePath): a line feed in a name would
// otherwise read as two paths.
class GitPathList final : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int focusRingInset = 4;

    GitPathList(const std::vector<std::string> &paths, ThemeColour colour, const QFont &font,
                QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void resolve();

    ThemeColour m_colour;
};

} // namespace quorl
