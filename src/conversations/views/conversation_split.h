#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QSettings;

namespace quorl {

class ConversationSplitDivider;

// Two views side by side, sharing the width through a divider the person
// drags. The leading side's share lives in the given settings under the
// creator's key (0.5 while nothing is stored), read on every layout and
// written on every drag step and double-click, so every split of one key
// shares it, also across windows and relaunches. Each side keeps
// `minimum` pixels while there is room for both.
class ConversationSplit final : public QWidget {
    Q_OBJECT

public:
    // The keys of the windows that place a record pane beside a conversation.
    static constexpr const char *storyKey = "conversationSplit.story";
    static constexpr const char *itemKey = "conversationSplit.item";
    static constexpr const char *documentKey = "conversationSplit.document";
    static constexpr double defaultMinimum = 320;
    // The visible line, and the wider zone centred over it that takes the
    // pointer.
    static constexpr int lineWidth = 1;
    static constexpr int grabWidth = 9;

    ConversationSplit(QSettings &defaults, QString key, double minimum, QWidget *leading, QWidget *trailing,
                      QWidget *parent = nullptr);

    // The leading side's width for a total width: half the room when both
    // minimums do not fit, else the share of it kept between the minimums.
    static double leadingWidth(double total, double fraction, double minimum);

    // The stored share, unclamped.
    double fraction() const;
    void setFraction(double fraction);
    QWidget *leading() const { return m_leading; }
    QWidget *trailing() const { return m_trailing; }
    ConversationSplitDivider *divider() const { return m_divider; }

    // A drag of the divider, `translation` pixels from where it started;
    // measured from the share the drag started with.
    void dragDivider(double translation);
    void endDrag();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QSettings &m_defaults;
    QString m_key;
    double m_minimum;
    QWidget *m_leading;
    QWidget *m_trailing;
    ConversationSplitDivider *m_divider;
    std::optional<double> m_dragStart;
};

// The divider: a 1-pixel line in the separator colour under a 9-pixel grab
// zone with the left-right resize cursor. Dragging it moves the share;
// double-clicking gives each side half. Announced as "Divider" with the
// share in percent.
class ConversationSplitDivider final : public QWidget {
    Q_OBJECT

public:
    explicit ConversationSplitDivider(ConversationSplit &split);

    // The stored share as a whole percentage: "50 percent".
    QString accessibleValue() const;
    void refreshValue();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ConversationSplit &m_split;
    std::optional<double> m_pressX;
    bool m_dragging = false;
};

} // namespace quorl
