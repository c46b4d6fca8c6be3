#pragma once

#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_refusal.h"

#include <QAbstractButton>
#include <QPointer>

#include <string>
#include <utility>
#include <vector>

namespace quorl {

class AppModel;
class SceneRegistry;

// What the status bar says of the Claude accounts: worked out afresh on
// every draw from the state the model keeps, never stored.
struct ClaudeAccountSummary {
    // Every slot but the primary one that has a problem, in slot order.
    std::vector<std::pair<ClaudeAccountSlot, ClaudeAccountProblem>> otherProblems;
    bool primaryProblem = false;
    // The primary slot's problem is a missing or lapsed sign-in.
    bool needsSignIn = false;
    std::string label;
    // One line for the primary slot, then one per other problem.
    std::string help;

    bool warns() const { return primaryProblem || !otherProblems.empty(); }

    static ClaudeAccountSummary of(AppModel &model);
};

// The status bar's Claude item: "Claude:", a warning mark when any slot
// has a problem, the primary account's line and the count of other slots
// with problems. A click opens the settings window on its accounts section;
// while there is no settings window it shows the tooltip's lines, and how to
// sign in when that is the problem, in a popup.
class ClaudeAccountIndicator final : public QAbstractButton {
    Q_OBJECT

public:
    ClaudeAccountIndicator(AppModel &model, SceneRegistry *scenes, QWidget *parent = nullptr);

    const ClaudeAccountSummary &summary() const { return m_summary; }
    // Reads the model again; the bar calls it on each of its redraws.
    void refresh();
    // The bar's text colour and the fill it is drawn on.
    void setColours(const QColor &foreground, const QColor &background);
    // The lead's colour: the text colour faded, no further than reads on
    // the fill.
    QColor leadColour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openAccounts();
    void showAccountsPopup();

    QPointer<AppModel> m_model;
    QPointer<SceneRegistry> m_scenes;
    ClaudeAccountSummary m_summary;
    QColor m_foreground;
    QColor m_background;
};

} // namespace quorl
