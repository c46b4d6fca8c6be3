#pragma once

#include "governance/governance_item.h"

#include <QAbstractButton>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <array>
#include <functional>

class QPainter;

namespace quorl {

class RegistryLibrary;
class RegistrySyncBadge;

// One pattern or principle of the library page, drawn as a sheet of paper
// with its top-right corner folded down, washed in the kind's tone. It only
// shows the document and reports a click: the page decides what a click
// does, and what one with Ctrl held does. A pattern's sync badge follows
// the registry library as its cached copies change. It stands on the page's
// canvas, over which its paper and shadow are laid. Main thread.
class GovernancePaperCard final : public QAbstractButton {
    Q_OBJECT

public:
    // Given the keyboard modifiers held at the click; none for a click from
    // the keyboard.
    using Action = std::function<void(Qt::KeyboardModifiers modifiers)>;

    enum class Warning { none, missingDescription, missingCriteria };

    // Room around the paper for its shadow and its lift on hover; a grid
    // that wants the sheets a set distance apart takes these off its gaps.
    static constexpr QMargins shadowMargins{4, 3, 4, 6};
    static constexpr int minimumPaperHeight = 126;
    static constexpr int compactMinimumPaperHeight = 90;
    static constexpr int spacing = 7;

    // Where each part of the card lies for one width, in the card's own
    // coordinates with the paper at rest (not lifted). Absent parts are
    // empty rectangles.
    struct Arrangement {
        QRectF paper;
        QRectF title;
        QStringList titleLines;
        QRectF summary;
        QStringList summaryLines;
        QRectF meta;
        QRectF badge;
        QRectF version;
        QRectF match;
        QString matchShown;
        QRectF warning;
        QRectF categories;
        QString categoriesShown;
    };

    // `registry` may be none: a pattern then shows the state of a pattern
    // whose registry copy was never fetched.
    GovernancePaperCard(GovernanceItem item, RegistryLibrary *registry, bool compact, Action action,
                        QWidget *parent = nullptr);
    ~GovernancePaperCard() override;

    const GovernanceItem &item() const { return m_item; }
    bool compact() const { return m_compact; }
    bool hovered() const { return m_hovered; }
    // Null on a principle and on the compact form.
    RegistrySyncBadge *syncBadge() const { return m_badge; }

    // The item's match text, or the number of its globs as "<n> globs".
    static QString matchText(const GovernanceItem &item);
    // The first two category labels, then " · +<n>" for the rest.
    static QString categoriesText(const GovernanceItem &item);
    static QString versionText(const GovernanceItem &item);
    static Warning warning(const GovernanceItem &item);
    static QString warningTip(Warning warning);

    Arrangement arrange(int width) const;
    // The paper as drawn now, lifted while hovered.
    QRectF paperRect() const;
    // The card's tooltip, or the warning's over the warning mark.
    QString toolTipAt(const QPoint &position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setHovered(bool hovered);
    void followRegistry();
    void placeBadge();
    // The arrangement for a width, kept with those of a few other widths.
    const Arrangement &arranged(int width) const;
    void forgetArrangements();
    QImage shadow(const QSizeF &paper) const;
    // The paper with its shadow, washes and fold over the page's canvas, for
    // the card's state and colours, and where its top left goes.
    QImage laid(const QRectF &paper, QPointF &at) const;
    // The same straight onto the card, with a shadow left unblurred.
    void layTall(QPainter &painter, const QRectF &paper) const;

    GovernanceItem m_item;
    QPointer<RegistryLibrary> m_registry;
    bool m_compact;
    Action m_action;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
    Qt::KeyboardModifiers m_clickModifiers = Qt::NoModifier;
    RegistrySyncBadge *m_badge = nullptr;
    // A page's layout asks for heights at a few widths in turn (with and
    // without its scroll bar, the card's own hint, the column's width), so
    // one entry would re-wrap every card's title on each pass of the grid.
    struct ArrangedAt {
        int width = -1;
        Arrangement arrangement;
    };
    static constexpr int keptArrangements = 4;
    mutable std::array<ArrangedAt, keptArrangements> m_arranged;
    mutable int m_nextArranged = 0;
};

} // namespace quorl
