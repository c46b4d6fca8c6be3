#pragma once

#include "platform/theme/project_palette.h"

#include <QLabel>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QPushButton;

namespace quorl::LifecycleParts {

// A 12-point symbol on a borderless icon button, its help as tooltip and
// `name` for assistive technology.
QPushButton *iconButton(const QString &symbol, const QString &help, const QString &name, std::function<void()> action,
                        QWidget *parent = nullptr);

// The row and frame every head shares: its items 9.6 apart with the
// trailing ones pushed to the end, and a 1-point rule along its bottom.
// A window head is 45.6 high on its background; the desktop keeps its own
// window decorations, so the head starts without room for window buttons.
class HeadFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr double windowHeight = 45.6;

    QHBoxLayout &row() const { return *m_row; }
    const std::optional<QColor> &background() const { return m_background; }
    // A project's new colours, for a head drawn in them.
    void takeProjectColours(const ProjectPalette &palette);

protected:
    // `background` none draws no fill, the page showing through.
    HeadFrame(std::optional<QColor> background, QColor foreground, QWidget *parent);
    void setColours(std::optional<QColor> background, QColor foreground);
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    std::optional<QColor> m_background;
    QColor m_foreground;
    QHBoxLayout *m_row;
};

// The head of an application window that belongs to no project: a symbol
// and a title on the fixed header colour.
class AppWindowHead final : public HeadFrame {
    Q_OBJECT
public:
    AppWindowHead(const QString &symbol, const QString &title, QWidget *parent = nullptr);
};

// The head of a record panel. Inline in a page it offers to open the
// record in its own window and to close the panel (Escape closes it too);
// at the top of the record's own window it carries the project's trail in
// the project's colours instead.
class PopoutHead final : public HeadFrame {
    Q_OBJECT
public:
    struct Inline {
        std::function<void()> openWindow;
        std::function<void()> close;
        // The open button also opens the record's conversation, and says so.
        bool opensConversation = false;
    };

    // Inline: `more` (may be null) sits before the open button.
    PopoutHead(Inline actions, QWidget *more, QWidget *leading, QWidget *parent = nullptr);
    // Windowed: the trail (may be null), then `leading`, and `more` alone at
    // the end.
    PopoutHead(const ProjectPalette &palette, QWidget *trail, QWidget *more, QWidget *leading,
               QWidget *parent = nullptr);

    bool windowed() const { return m_windowed; }
    QAbstractButton *openButton() const { return m_open; }
    QAbstractButton *closeButton() const { return m_close; }

private:
    bool m_windowed;
    QAbstractButton *m_open = nullptr;
    QAbstractButton *m_close = nullptr;
};

// The large title at the top of a record document; it wraps and the person
// can select it.
class Title final : public QLabel {
    Q_OBJECT
public:
    explicit Title(const QString &text, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace quorl::LifecycleParts
