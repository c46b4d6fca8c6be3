#pragma once

#include "governance/governance_item.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace quorl {

// The band at the top of the Patterns and Principles pages: a tile that
// opens the Coverage page, the library's name with what belongs in it and
// how many documents it holds, and on the Patterns page a card that opens
// the category audit. It keeps nothing: the page hands it what to show.
class GovernanceHero final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 22;
    static constexpr int verticalPadding = 10;
    static constexpr int tileWidth = 110;
    static constexpr int tileHeight = 104;
    static constexpr int auditWidth = 220;

    // A missing `openCoverage` leaves the tile drawn and inert; a missing
    // `audit` leaves the audit card out.
    GovernanceHero(GovernanceKind kind, int count, std::function<void()> openCoverage, std::function<void()> audit,
                   QWidget *parent = nullptr);

    static QString title(GovernanceKind kind);
    static QString subtitle(GovernanceKind kind);
    // "pattern" for exactly one, else "patterns"; likewise principles.
    static QString noun(GovernanceKind kind, int count);

    QAbstractButton *coverageTile() const { return m_tile; }
    // Null without an audit action.
    QWidget *auditCard() const { return m_audit; }

private:
    QAbstractButton *m_tile = nullptr;
    QWidget *m_audit = nullptr;
};

} // namespace quorl
