#pragma once

#include "registry/pattern_sync_state.h"

#include <QWidget>

namespace quorl {

struct ThemeColour;

// A pattern's sync state as a small coloured capsule: its label and symbol
// in the state's colour on a faint wash of it. No tooltip, no action.
class RegistrySyncBadge final : public QWidget {
    Q_OBJECT
public:
    explicit RegistrySyncBadge(PatternSyncState state, QWidget *parent = nullptr);

    PatternSyncState state() const { return m_state; }
    void setState(PatternSyncState state);
    QString text() const;
    QString symbol() const;
    static QString symbol(PatternSyncState state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The state's fill colour and the darker form its words take.
    static ThemeColour fill(PatternSyncState state);
    static ThemeColour ink(PatternSyncState state);
    // How strongly the fill washes the capsule.
    static constexpr double washOpacity = 0.09;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PatternSyncState m_state;
};

} // namespace quorl
