#include "conversations/views/composer/completion_panel.h"

#include "conversations/composer/composer_completion.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/peeks/window_shape.h"
#include "widgets/style/assistive_names.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {
namespace {

constexpr int visibleRows = 6;
constexpr int emptyHeight = 108;
constexpr int chromeHeight = 62;

QLabel *rowLabel(const QString &text, QFont font, const QColor &colour)
{
    auto *label = new QLabel;
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, 420));
    return label;
}

QWidget *rowWidget(const ComposerCompletionItem &item, const QPalette &palette)
{
    auto *row = new QWidget;
    auto *stack = new QVBoxLayout(row);
    stack->setContentsMargins(6, 0, 6, 0);
    stack->setSpacing(1);
    stack->addStretch();
    stack->addWidget(rowLabel(item.label, QuorlTheme::font(14, QFont::Medium), QuorlTheme::ink.in(palette)));
    stack->addWidget(rowLabel(item.detail, QuorlTheme::font(12), QuorlTheme::muted.in(palette)));
    stack->addStretch();
    setAssistiveName(*row, item.label + QStringLiteral(", ") + item.detail);
    return row;
}

} // namespace

CompletionPanel::CompletionPanel(QWidget *window)
    : QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint),
      m_heading(new QLabel), m_list(new QListWidget), m_footer(new QLabel)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(6);
    stack->setSizeConstraint(QLayout::SetNoConstraint);
    m_heading->setFont(QuorlTheme::font(13, QFont::DemiBold));
    m_heading->setWordWrap(true);
    m_heading->setMaximumHeight(m_heading->fontMetrics().lineSpacing() * 2);
    m_footer->setFont(QuorlTheme::font(11));
    m_list->setFocusPolicy(Qt::NoFocus);
    // The panel's height is fixed by its rows; the list takes what is left.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_list->setFrameShape(QFrame::NoFrame);
    setAssistiveName(*m_list, QStringLiteral("Composer suggestions"));
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    stack->addWidget(m_heading);
    stack->addWidget(m_list, 1);
    stack->addWidget(m_footer);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { Q_EMIT rowClicked(m_list->row(item)); });
}

QSize CompletionPanel::sizeFor(int windowWidth, int rows)
{
    const int width = std::clamp(windowWidth - 48, 300, 480);
    const int height = rows == 0 ? emptyHeight : std::min(rows, visibleRows) * rowHeight + chromeHeight;
    return {width, height};
}

void CompletionPanel::show(const QString &heading, const std::vector<ComposerCompletionItem> &items, int selected)
{
    const QPalette palette = this->palette();
    auto paint = [&](QLabel *label, const QColor &colour) {
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, colour);
        label->setPalette(labelPalette);
    };
    QPalette listPalette = m_list->palette();
    // A quiet highlight the row's own ink stays readable on, light or dark.
    listPalette.setColor(QPalette::Highlight, QuorlTheme::border.in(palette));
    listPalette.setColor(QPalette::HighlightedText, QuorlTheme::ink.in(palette));
    m_list->setPalette(listPalette);
    // The list's style sheet draws the selection itself, so the highlight
    // is named there too, resolved for this appearance.
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; } "
                                         "QListWidget::item:selected { background: %1; }")
                              .arg(QuorlTheme::border.in(palette).name(QColor::HexArgb)));
    paint(m_heading, QuorlTheme::ink.in(palette));
    paint(m_footer, QuorlTheme::muted.in(palette));
    m_heading->setText(heading);
    m_footer->setText(items.empty() ? QStringLiteral("Esc close · references only edit the draft")
                                    : QStringLiteral("↑↓ choose · Return/Tab insert · Esc close"));
    m_list->clear();
    for (const ComposerCompletionItem &item : items) {
        auto *row = new QListWidgetItem(m_list);
        row->setSizeHint(QSize(0, rowHeight));
        m_list->setItemWidget(row, rowWidget(item, palette));
    }
    if (!items.empty())
        select(selected);
    QWidget::show();
    raise();
}

void CompletionPanel::select(int row)
{
    m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_list->scrollToItem(m_list->item(row));
}

QString CompletionPanel::heading() const
{
    return m_heading->text();
}

QString CompletionPanel::footer() const
{
    return m_footer->text();
}

QPainterPath CompletionPanel::outline() const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    return shape;
}

void CompletionPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintWindowShape(painter, outline(), QuorlTheme::card.in(palette()), QuorlTheme::border.in(palette()));
}

void CompletionPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clipWindowToShape(*this, outline());
}

bool CompletionPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (!m_list->itemAt(press->position().toPoint())) {
            Q_EMIT emptySpaceClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorl
