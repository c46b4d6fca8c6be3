#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "workspace_kit/page_bar.h"
#include "workspace_kit/page_bar_face.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <cmath>

namespace quorl::PageBar {

namespace {

// The search field's face; the field, the symbol and the clear button sit
// on it.
class SearchFace final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintFace(painter, QRectF(rect()), palette(), false, false);
    }
};

class ClearButton final : public QToolButton {
public:
    explicit ClearButton(QWidget *parent) : QToolButton(parent)
    {
        setToolTip(QStringLiteral("Clear"));
        setAssistiveName(*this, QStringLiteral("Clear"));
        setCursor(Qt::ArrowCursor);
        // A button inside the field is the mouse's: Tab goes from the field
        // to the next control, and Space in the chain would clear the search.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(12, 12);
        m_symbol = new SymbolView(QStringLiteral("xmark.circle.fill"), 11, LifecycleStyle::mutedForeground, this);
        m_symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_symbol->setGeometry(0, 0, 12, 12);
    }

protected:
    void paintEvent(QPaintEvent *) override {}

private:
    SymbolView *m_symbol;
};

// One row of touching segments on one face, a rule between neighbours.
// It is one control: one stop of the Tab chain, the arrow keys, Home and
// End move the choice, and a screen reader hears it as a setting whose
// value is the chosen label. It is named "View" until the page names it
// by the label it stands beside.
class SegmentRow final : public QWidget {
public:
    SegmentRow(OptionChoice choice, QWidget *parent) : QWidget(parent), m_choice(std::move(choice))
    {
        setFont(faceFont());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
        announceAsSetting(*this, QStringLiteral("View"), [this] { return chosenLabel(); });
        m_told = chosenLabel();
    }

    QSize sizeHint() const override
    {
        const auto edges = segmentEdges();
        return {int(std::ceil(edges.back())), int(faceHeight)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        QPainterPath outline;
        outline.addRoundedRect(bounds, faceRadius, faceRadius);
        painter.fillPath(outline, LifecycleStyle::background.in(palette()));
        const QColor foreground = LifecycleStyle::foreground.in(palette());
        const QColor muted = LifecycleStyle::mutedForeground.in(palette());
        const QColor border = LifecycleStyle::border.in(palette());
        const auto edges = segmentEdges();
        painter.save();
        painter.setClipPath(outline);
        painter.setFont(font());
        for (int index = 0; index < m_choice.labels.size(); ++index) {
            const QRectF segment(edges[std::size_t(index)], 0, edges[std::size_t(index) + 1] - edges[std::size_t(index)],
                                 bounds.height());
            const bool selected = m_choice.selected(index);
            if (selected)
                painter.fillRect(segment, faded(foreground, 0.09));
            painter.setPen(selected ? foreground : muted);
            painter.drawText(segment.adjusted(faceMargin, 0, -faceMargin, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_choice.labels[index]);
            if (index > 0)
                painter.fillRect(QRectF(segment.left() - 0.5, 0, 1, bounds.height()), border);
        }
        painter.restore();
        painter.setPen(QPen(m_keyboardFocus ? LifecycleStyle::link.in(palette()) : border, m_keyboardFocus ? 2 : 1));
        painter.setBrush(Qt::NoBrush);
        const double inset = m_keyboardFocus ? 1 : 0.5;
        painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), faceRadius - inset, faceRadius - inset);
        // The choice may change from outside (the page's own state), and
        // what is drawn is what a screen reader should hear.
        describeChoice();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        const auto edges = segmentEdges();
        for (int index = 0; index < m_choice.labels.size(); ++index)
            if (event->position().x() < edges[std::size_t(index) + 1]) {
                choose(index);
                return;
            }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int count = int(m_choice.labels.size());
        const int current = selectedIndex();
        int next = -1;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            next = current < 0 ? 0 : std::max(current - 1, 0);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            next = current < 0 ? 0 : std::min(current + 1, count - 1);
            break;
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = count - 1;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
        if (next >= 0 && next != current)
            choose(next);
        event->accept();
    }

    // The ring marks a choice reached with the keyboard, never a click.
    void focusInEvent(QFocusEvent *event) override
    {
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        update();
        QWidget::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        m_keyboardFocus = false;
        update();
        QWidget::focusOutEvent(event);
    }

private:
    int selectedIndex() const
    {
        for (int index = 0; index < m_choice.labels.size(); ++index)
            if (m_choice.selected(index))
                return index;
        return -1;
    }

    void choose(int index)
    {
        m_choice.choose(index);
        describeChoice();
        update();
    }

    QString chosenLabel() const
    {
        const int index = selectedIndex();
        return index < 0 ? QString() : m_choice.labels[index];
    }

    void describeChoice()
    {
        if (QString chosen = chosenLabel(); chosen != m_told) {
            m_told = std::move(chosen);
            announceValueChanged(*this);
        }
    }

    // The left edge of every segment and the right edge of the last: each
    // as wide as its own label and margins.
    std::vector<double> segmentEdges() const
    {
        const QFontMetricsF metrics(font());
        std::vector<double> edges{0};
        for (const QString &label : m_choice.labels)
            edges.push_back(edges.back() + std::ceil(metrics.horizontalAdvance(label)) + faceMargin * 2);
        return edges;
    }

    OptionChoice m_choice;
    // The value assistive technology was last told of.
    QString m_told;
    bool m_keyboardFocus = false;
};

// Escape in a search field that holds text clears it, as a desktop search
// field does, before any Escape of the window (a pop-out's close) takes the
// key; in an empty field Escape goes on to the window.
class EscapeClears final : public QObject {
public:
    EscapeClears(QLineEdit &field, std::function<void()> clear) : QObject(&field), m_clear(std::move(clear))
    {
        field.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool escape = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
                            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
                            && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier;
        if (!escape || static_cast<QLineEdit *>(watched)->text().isEmpty())
            return QObject::eventFilter(watched, event);
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_clear();
        return event->type() == QEvent::KeyPress;
    }

private:
    std::function<void()> m_clear;
};

} // namespace

QWidget *search(const QString &placeholder, Binding<QString> text, double width, std::function<void()> submit,
                QWidget *parent)
{
    auto *face = new SearchFace(parent);
    face->setFixedSize(int(std::round(width)), int(faceHeight));
    auto *row = new QHBoxLayout(face);
    row->setContentsMargins(int(std::round(faceMargin)), 0, int(std::round(faceMargin)), 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 11, LifecycleStyle::mutedForeground, face), 0,
                   Qt::AlignVCenter);
    auto *field = new QLineEdit(face);
    field->setFrame(false);
    field->setFont(faceFont());
    field->setPlaceholderText(placeholder);
    // A placeholder goes once there is text: a screen reader names the
    // field by what it searches all the same.
    setAssistiveName(*field, placeholder);
    field->setText(text.get());
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette transparent = field->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(transparent);
    field->setAutoFillBackground(false);
    row->addWidget(field, 1, Qt::AlignVCenter);
    auto *clear = new ClearButton(face);
    clear->setVisible(!text.get().isEmpty());
    row->addWidget(clear, 0, Qt::AlignVCenter);

    QObject::connect(field, &QLineEdit::textEdited, face, [text, clear](const QString &value) {
        text.set(value);
        clear->setVisible(!value.isEmpty());
    });
    const auto cleared = [text, field, clear] {
        text.set(QString());
        field->clear();
        clear->setVisible(false);
    };
    QObject::connect(clear, &QToolButton::clicked, face, cleared);
    new EscapeClears(*field, cleared);
    QObject::connect(field, &QLineEdit::returnPressed, face, [submit = std::move(submit)] {
        if (submit)
            submit();
    });
    return face;
}

QWidget *segments(OptionChoice choice, QWidget *parent)
{
    return new SegmentRow(std::move(choice), parent);
}

} // namespace quorl::PageBar
