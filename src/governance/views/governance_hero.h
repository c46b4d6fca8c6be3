#pragma once

#include "governance/governance_item.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace quorl {

// The band at the top of the Patterns and Principles pages: a tile that
// opens the Coverage page, the library's name with what belongs in it and
// how many documents it holds, and on the Patterns page a card that opens
// the category audit. It keeps nothing: the page hands it what to show,
// and hands it a new count in place as the library's listing changes.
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

    // Changes the count line alone: the rest of the band does not depend
    // on it, and made again it would be laid out and painted again whole.
    void setCount(int count);

    static QString title(GovernanceKind kind);
    static QString subtitle(GovernanceKind kind);
    // "pattern" for exactly one, else "patterns"; likewise principles.
    static QString noun(GovernanceKind kind, int count);

    QAbstractButton *coverageTile() const { return m_tile; }
    // Null without an audit action.
    QWidget *auditCard() const { return m_audit; }

private:
    GovernanceKind m_kind;
    QLabel *m_number = nullptr;
    QLabel *m_noun = nullptr;
    QAbstractButton *m_tile = nullptr;
    QWidget *m_audit = nullptr;
};

} // namespace quorl
