#include "conversations/windows/conversation_row.h"

#include "app/conversations/conversation_list_model.h"
#include "app/conversations/conversation_runtime.h"
#include "conversations/conversation_place.h"
#include "platform/theme/contrast.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/text/measured_part.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include <filesystem>

namespace quorl {

namespace {

constexpr int sideInset = 10;
constexpr int verticalPadding = 7;
constexpr int itemSpacing = 9;
constexpr int lineSpacing = 5;
constexpr int statusSize = 12;
constexpr int pinSize = 16;
constexpr int dotSize = 6;
constexpr int headerHeight = 30;

QFont titleFont()
{
    return QuorlTheme::font(15, QFont::Medium);
}

QFont detailFont()
{
    return QuorlTheme::font(12);
}

struct RowText {
    QString title;
    std::optional<QString> placeSymbol;
    QString detail;
    std::optional<QString> project;
};

RowText textOf(const ConversationRuntime &runtime, bool showProject)
{
    const Conversation &record = runtime.record();
    RowText text;
    // Two lines show of it at most.
    text.title = measuredPart(QString::fromStdString(record.title), 2);
    if (const auto place = ConversationPlace::of(record)) {
        text.placeSymbol = QString::fromStdString(place->symbol);
        text.detail = QString::fromStdString(place->label);
    } else {
        text.detail = QString::fromUtf8(title(record.provider));
        if (!runtime.model().empty())
            text.detail += QStringLiteral(" · ") + QString::fromStdString(runtime.model());
    }
    if (showProject)
        text.project = QString::fromStdString(std::filesystem::path(record.project).filename().string());
    return text;
}

int textLeft(const QRect &row)
{
    return row.left() + sideInset + statusSize + itemSpacing;
}

int textWidth(const QRect &row)
{
    return std::max(40, row.right() - sideInset - pinSize - itemSpacing - dotSize - itemSpacing - textLeft(row));
}

// The title's height on at most two lines.
int titleHeight(const QString &title, int width)
{
    const QFontMetrics metrics(titleFont());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 10'000), Qt::TextWordWrap, title);
    return std::min(bounds.height(), 2 * metrics.lineSpacing());
}

void drawSymbol(QPainter &painter, const QString &name, const QRectF &box, const QColor &tint)
{
    const QImage image = quorl::drawSymbol(name, box.width(), tint, painter.device()->devicePixelRatioF());
    painter.drawImage(box, image);
}

} // namespace

ConversationRow::ConversationRow(const ConversationListModel &rows, QObject *parent)
    : QStyledItemDelegate(parent), m_rows(rows)
{
}

QString ConversationRow::symbol(ConversationAuraState state)
{
    switch (state) {
    case ConversationAuraState::idle:
    case ConversationAuraState::needsAttention:
        return QStringLiteral("bubble.left");
    case ConversationAuraState::working:
        return QStringLiteral("ellipsis.circle");
    case ConversationAuraState::runningCommands:
    case ConversationAuraState::backgroundTasks:
        return QStringLiteral("terminal");
    case ConversationAuraState::waiting:
        return QStringLiteral("clock");
    case ConversationAuraState::needsAnswer:
        return QStringLiteral("questionmark.circle");
    case ConversationAuraState::review:
        return QStringLiteral("checkmark.circle");
    case ConversationAuraState::error:
        return QStringLiteral("exclamationmark.circle");
    case ConversationAuraState::interrupted:
        return QStringLiteral("pause.circle");
    }
    return QStringLiteral("bubble.left");
}

QRect ConversationRow::pinRect(const QRect &row)
{
    return {row.right() - sideInset - pinSize + 1, row.top() + verticalPadding + 1, pinSize, pinSize};
}

QSize ConversationRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ConversationListModel::Row &row = m_rows.row(index.row());
    if (!row.runtime)
        return {option.rect.width(), headerHeight};
    const RowText text = textOf(*row.runtime, m_showProject);
    const int detailLine = QFontMetrics(detailFont()).height();
    int height = verticalPadding + titleHeight(text.title, textWidth(option.rect)) + lineSpacing + detailLine;
    if (text.project)
        height += lineSpacing + detailLine;
    return {option.rect.width(), height + verticalPadding};
}

void ConversationRow::paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QString &label) const
{
    QFont font = QuorlTheme::font(12, QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(QuorlTheme::muted.in(option.palette));
    const QRect box = option.rect.adjusted(sideInset, 10, -sideInset, -2);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label);
}

void ConversationRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ConversationListModel::Row &row = m_rows.row(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!row.runtime) {
        paintHeader(painter, option, row.header);
        painter->restore();
        return;
    }
    const ConversationRuntime &runtime = *row.runtime;
    const QPalette &palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (selected || hovered) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 8, 8);
        painter->fillPath(shape, (selected ? QuorlTheme::border : QuorlTheme::code).in(palette));
    }

    const ConversationAuraState state = runtime.auraState();
    const QRect &rect = option.rect;
    drawSymbol(*painter, symbol(state),
               QRectF(rect.left() + sideInset, rect.top() + verticalPadding + 4, statusSize, statusSize),
               tint(state).in(palette));

    const RowText text = textOf(runtime, m_showProject);
    const int left = textLeft(rect);
    const int width = textWidth(rect);
    int y = rect.top() + verticalPadding;
    painter->setPen(QuorlTheme::ink.in(palette));
    painter->setFont(titleFont());
    const int titleLines = titleHeight(text.title, width);
    const QFontMetrics titleMetrics(titleFont());
    if (titleLines > titleMetrics.lineSpacing()) {
        // Two lines at most, the second cut at its end.
        const QString firstLine = [&] {
            QTextLayout layout(text.title, titleFont());
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(width);
            layout.endLayout();
            return text.title.left(line.textLength());
        }();
        painter->drawText(QRect(left, y, width, titleMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignTop, firstLine);
        const QString rest =
            titleMetrics.elidedText(text.title.mid(firstLine.size()).trimmed(), Qt::ElideRight, width);
        painter->drawText(QRect(left, y + titleMetrics.lineSpacing(), width, titleMetrics.lineSpacing()),
                          Qt::AlignLeft | Qt::AlignTop, rest);
    } else {
        painter->drawText(QRect(left, y, width, titleLines), Qt::AlignLeft | Qt::AlignTop, text.title);
    }
    y += titleLines + lineSpacing;

    const QFontMetrics detailMetrics(detailFont());
    // The selected row's ground is the border grey, darker than any the
    // theme's grey is made for.
    const QColor secondary = selected ? withContrast(QuorlTheme::muted.in(palette), QuorlTheme::border.in(palette), 4.5)
                                      : QuorlTheme::muted.in(palette);
    painter->setFont(detailFont());
    painter->setPen(secondary);
    int detailLeft = left;
    if (text.placeSymbol) {
        drawSymbol(*painter, *text.placeSymbol, QRectF(left, y + (detailMetrics.height() - 10) / 2.0, 10, 10),
                   secondary);
        detailLeft += 10 + lineSpacing;
    }
    painter->drawText(QRect(detailLeft, y, left + width - detailLeft, detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(text.detail, Qt::ElideRight, left + width - detailLeft));
    if (text.project) {
        y += detailMetrics.height() + lineSpacing;
        painter->drawText(QRect(left, y, width, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          detailMetrics.elidedText(*text.project, Qt::ElideRight, width));
    }

    const QRect pin = pinRect(rect);
    if (runtime.needsAttention()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint(ConversationAuraState::needsAttention).in(palette));
        painter->drawEllipse(QRectF(pin.left() - itemSpacing - dotSize, rect.top() + verticalPadding + 6, dotSize,
                                    dotSize));
    }
    const bool pinned = runtime.record().pinned.value_or(false);
    if (pinned || hovered) {
        const QColor colour = pinned ? QuorlTheme::ink.in(palette) : secondary;
        drawSymbol(*painter, pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), QRectF(pin).adjusted(2, 2, -2, -2),
                   colour);
    }
    painter->restore();
}

bool ConversationRow::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.isValid()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const ConversationListModel::Row &row = m_rows.row(index.row());
        if (row.runtime && mouse->button() == Qt::LeftButton
            && pinRect(option.rect).contains(mouse->position().toPoint()) && togglePin) {
            togglePin(*row.runtime);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ConversationRow::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (!index.isValid() || !m_rows.row(index.row()).runtime)
        return false;
    const ConversationRuntime &runtime = *m_rows.row(index.row()).runtime;
    const QRect status(option.rect.left() + sideInset, option.rect.top() + verticalPadding + 4, statusSize, statusSize);
    QString help;
    if (status.adjusted(-3, -3, 3, 3).contains(event->pos()))
        help = QString::fromStdString(runtime.activityLabel());
    else if (pinRect(option.rect).contains(event->pos()))
        help = runtime.record().pinned.value_or(false) ? QStringLiteral("Unpin conversation")
                                                       : QStringLiteral("Pin conversation");
    if (help.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), help, view);
    return true;
}

} // namespace quorl
