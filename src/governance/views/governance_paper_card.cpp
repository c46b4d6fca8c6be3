#include "governance/views/governance_paper_card.h"

#include "governance/governance_category.h"
#include "governance/views/governance_paper_shape.h"
#include "platform/theme/governance_tone.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"
#include "registry/registry_library.h"
#include "registry/views/registry_sync_badge.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/long_lines.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace quorl {
namespace {

constexpr double paperLeadingInset = 15;
// The trailing side keeps clear of the folded corner.
constexpr double paperTrailingInset = 22;
constexpr double paperVerticalInset = 14;
constexpr double paperMetaGap = 6;
constexpr double paperWarningSize = 12;
constexpr double paperShadowOffset = 2;

// The marks are small symbols on the tone wash: the fill red and orange
// are too faint there, so they take the darker forms words use.
constexpr ThemeColour paperOrangeMark = QuorlTheme::adaptive("#a84f00", "#ffb340");

QFont paperTitleFont(bool compact)
{
    return QuorlTheme::font(compact ? 14 : 17, QFont::DemiBold);
}

QFont paperSummaryFont(bool compact)
{
    return QuorlTheme::font(compact ? 13 : 15);
}

QFont paperSmallFont()
{
    return QuorlTheme::font(11);
}

QString paperText(const std::string &text)
{
    return QString::fromStdString(text);
}

// `text` cut with an ellipsis to `width`. Eliding measures all it is given,
// and a pattern's texts may be megabytes on one line, so it is given only
// a prefix that overflows the width well: the cut falls inside it, just
// where it falls in the whole text.
QString paperElided(QStringView text, const QFontMetricsF &metrics, double width)
{
    qsizetype count = 128;
    while (count < text.size() && metrics.horizontalAdvance(text.first(count).toString()) <= 2 * width)
        count *= 2;
    // The cut never splits a surrogate pair, which would shape apart.
    if (count < text.size() && text[count - 1].isHighSurrogate())
        ++count;
    return metrics.elidedText(text.first(std::min(count, text.size())).toString(), Qt::ElideRight, width);
}

// The text wrapped to `width`; with a limit, the last line allowed takes
// the rest of the text, cut with an ellipsis when it does not fit. A line
// too long to wrap at words is wrapped anywhere.
QStringList paperLines(QString text, const QFont &font, double width, int limit)
{
    const QTextOption::WrapMode wrapping = wrapModeSuiting(text);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrapping);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (limit > 0 && lines.size() == limit - 1) {
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << paperElided(QStringView(rest).trimmed(), QFontMetricsF(font), width);
            break;
        }
        QString shown = text.mid(line.textStart(), line.textLength());
        shown.remove(QChar::LineSeparator);
        lines << shown.trimmed();
    }
    layout.endLayout();
    return lines;
}

// Two passes of a running-sum box blur over the alpha of a black image.
void paperBlur(QImage &image, int radius)
{
    if (radius <= 0)
        return;
    const int width = image.width();
    const int height = image.height();
    std::vector<int> alpha(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)] = qAlpha(row[x]);
    }
    std::vector<int> line;
    const auto pass = [&](int count, int lines, auto at) {
        line.resize(std::size_t(count));
        for (int other = 0; other < lines; ++other) {
            for (int i = 0; i < count; ++i)
                line[std::size_t(i)] = at(i, other);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < count) ? line[std::size_t(i)] : 0;
            for (int i = 0; i < count; ++i) {
                at(i, other) = sum / (2 * radius + 1);
                const int leaving = i - radius;
                const int entering = i + radius + 1;
                sum -= (leaving >= 0) ? line[std::size_t(leaving)] : 0;
                sum += (entering < count) ? line[std::size_t(entering)] : 0;
            }
        }
    };
    const auto pixel = [&](int x, int y) -> int & {
        return alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    };
    for (int round = 0; round < 2; ++round) {
        pass(width, height, [&](int i, int other) -> int & { return pixel(i, other); });
        pass(height, width, [&](int i, int other) -> int & { return pixel(other, i); });
    }
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(0, 0, 0, alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
    }
}

// The shadows cast so far. Papers of one size and hover state cast the
// same shadow, and a library's cards come in a few sizes, so each size is
// blurred once for every card instead of once per card: blurring is the
// dearest part of a card's first paint.
struct CastShadow {
    QSizeF paper;
    bool hovered = false;
    double ratio = 1;
    QImage image;
};
constexpr std::size_t keptShadows = 16;

std::deque<CastShadow> &castShadows()
{
    static std::deque<CastShadow> kept;
    return kept;
}

// The papers laid so far, each with its shadow, its washes and its fold.
// Their antialiased outlines were most of a page of cards' paint, and the
// cards of one size, state and colours lie the same, so each is laid once
// for all of them and only the words are drawn per card. A paper is laid
// on the page's canvas at the fraction of a pixel where it lies, in the
// order the card would draw it there, so that the copy puts down the very
// pixels the card would have drawn.
struct LaidPaper {
    struct Look {
        QSizeF paper;
        QPointF phase;
        bool hovered = false;
        bool down = false;
        double ratio = 1;
        QRgb canvas = 0;
        QRgb card = 0;
        QRgb tone = 0;
        QRgb ink = 0;
        bool operator==(const Look &) const = default;
    };
    Look look;
    QImage image;
};
constexpr std::size_t keptPapers = 16;

// A paper taller than this, as a name of a hundred thousand characters
// makes, which the title shows whole, is laid straight onto the card: its
// laid image and blurred shadow would take hundreds of megabytes and
// seconds to make.
constexpr double tallestLaidPaper = 4096;

std::deque<LaidPaper> &laidPapers()
{
    static std::deque<LaidPaper> kept;
    return kept;
}

} // namespace

GovernancePaperCard::GovernancePaperCard(GovernanceItem item, RegistryLibrary *registry, bool compact, Action action,
                                         QWidget *parent)
    : QAbstractButton(parent), m_item(std::move(item)), m_registry(registry), m_compact(compact),
      m_action(std::move(action))
{
    setObjectName(QStringLiteral("governancePaperCard"));
    setToolTip(QStringLiteral("Click to read \u00b7 Ctrl-click to edit in a window"));
    setAssistiveName(*this, paperText(m_item.name));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_item.kind == GovernanceKind::patterns && !m_compact) {
        m_badge = new RegistrySyncBadge(PatternSyncState::unchecked, this);
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (m_registry)
        connect(m_registry, &RegistryLibrary::changed, this, &GovernancePaperCard::followRegistry);
    followRegistry();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action(m_clickModifiers);
    });
}

GovernancePaperCard::~GovernancePaperCard() = default;

QString GovernancePaperCard::matchText(const GovernanceItem &item)
{
    if (item.match.empty())
        return QString::number(item.globs.size()) + QStringLiteral(" globs");
    return paperText(item.match).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString GovernancePaperCard::categoriesText(const GovernanceItem &item)
{
    QStringList shown;
    for (std::size_t index = 0; index < std::min<std::size_t>(2, item.categories.size()); ++index)
        shown << paperText(GovernanceCategory::label(item.categories[index]));
    QString text = shown.join(QStringLiteral(" \u00b7 "));
    if (item.categories.size() > 2)
        text += QStringLiteral(" \u00b7 +") + QString::number(item.categories.size() - 2);
    return text;
}

QString GovernancePaperCard::versionText(const GovernanceItem &item)
{
    return QStringLiteral("v") + QString::number(item.version);
}

GovernancePaperCard::Warning GovernancePaperCard::warning(const GovernanceItem &item)
{
    if (item.match.empty())
        return Warning::missingDescription;
    if (item.globs.empty() && item.contentMatchCount == 0)
        return Warning::missingCriteria;
    return Warning::none;
}

QString GovernancePaperCard::warningTip(Warning warning)
{
    switch (warning) {
    case Warning::missingDescription:
        return QStringLiteral("Missing match description");
    case Warning::missingCriteria:
        return QStringLiteral("Missing match criteria");
    case Warning::none:
        break;
    }
    return {};
}

GovernancePaperCard::Arrangement GovernancePaperCard::arrange(int width) const
{
    Arrangement arranged;
    const double paperWidth = std::max(0, width - shadowMargins.left() - shadowMargins.right());
    const double left = shadowMargins.left() + paperLeadingInset;
    const double contentWidth = std::max(1.0, paperWidth - paperLeadingInset - paperTrailingInset);
    double y = shadowMargins.top() + paperVerticalInset;

    const QFont titleFont = paperTitleFont(m_compact);
    arranged.titleLines = paperLines(paperText(m_item.name), titleFont, contentWidth, 0);
    arranged.title = QRectF(left, y, contentWidth, arranged.titleLines.size() * QFontMetricsF(titleFont).lineSpacing());
    y = arranged.title.bottom();

    if (!m_item.summary.empty()) {
        const QFont summaryFont = paperSummaryFont(m_compact);
        arranged.summaryLines = paperLines(paperText(m_item.summary), summaryFont, contentWidth, 2);
        arranged.summary = QRectF(left, y + spacing, contentWidth,
                                  arranged.summaryLines.size() * QFontMetricsF(summaryFont).lineSpacing());
        y = arranged.summary.bottom();
    }

    if (!m_compact) {
        const QFontMetricsF small(paperSmallFont());
        const QSizeF version(small.horizontalAdvance(versionText(m_item)) + 10, small.height() + 4);
        const QSizeF badge = m_badge ? QSizeF(m_badge->sizeHint()) : QSizeF();
        const double row = std::max({version.height(), badge.height(), paperWarningSize, small.height()});
        y += spacing;
        arranged.meta = QRectF(left, y, contentWidth, row);
        const auto centred = [&](double x, QSizeF size) {
            return QRectF(QPointF(x, y + (row - size.height()) / 2), size);
        };
        double x = left;
        if (m_badge) {
            arranged.badge = centred(x, badge);
            x = arranged.badge.right() + paperMetaGap;
        }
        arranged.version = centred(x, version);
        x = arranged.version.right() + paperMetaGap;
        double matchEnd = arranged.meta.right();
        if (warning(m_item) != Warning::none) {
            arranged.warning = centred(arranged.meta.right() - paperWarningSize, {paperWarningSize, paperWarningSize});
            matchEnd = arranged.warning.left() - paperMetaGap;
        }
        const double matchWidth = std::max(0.0, matchEnd - x);
        arranged.match = QRectF(x, y, matchWidth, row);
        arranged.matchShown = paperElided(matchText(m_item), small, matchWidth);
        y = arranged.meta.bottom();
        if (!m_item.categories.empty()) {
            arranged.categories = QRectF(left, y + spacing, contentWidth, small.height());
            arranged.categoriesShown = small.elidedText(categoriesText(m_item), Qt::ElideRight, contentWidth);
            y = arranged.categories.bottom();
        }
    }

    const double least = m_compact ? compactMinimumPaperHeight : minimumPaperHeight;
    const double height = std::max(least, std::ceil(y + paperVerticalInset - shadowMargins.top()));
    arranged.paper = QRectF(shadowMargins.left(), shadowMargins.top(), paperWidth, height);
    return arranged;
}

const GovernancePaperCard::Arrangement &GovernancePaperCard::arranged(int width) const
{
    for (const ArrangedAt &kept : m_arranged)
        if (kept.width == width)
            return kept.arrangement;
    ArrangedAt &slot = m_arranged[std::size_t(m_nextArranged)];
    m_nextArranged = (m_nextArranged + 1) % keptArrangements;
    slot.arrangement = arrange(width);
    slot.width = width;
    return slot.arrangement;
}

void GovernancePaperCard::forgetArrangements()
{
    for (ArrangedAt &kept : m_arranged)
        kept.width = -1;
}

QRectF GovernancePaperCard::paperRect() const
{
    return arranged(width()).paper.translated(0, m_hovered ? -1 : 0);
}

QString GovernancePaperCard::toolTipAt(const QPoint &position) const
{
    const QRectF mark = arranged(width()).warning.translated(0, m_hovered ? -1 : 0);
    if (!mark.isEmpty() && mark.adjusted(-2, -2, 2, 2).contains(QPointF(position)))
        return warningTip(warning(m_item));
    return toolTip();
}

QSize GovernancePaperCard::sizeHint() const
{
    return {300, heightForWidth(300)};
}

QSize GovernancePaperCard::minimumSizeHint() const
{
    const int least = m_compact ? compactMinimumPaperHeight : minimumPaperHeight;
    return {160, least + shadowMargins.top() + shadowMargins.bottom()};
}

int GovernancePaperCard::heightForWidth(int width) const
{
    return int(std::ceil(arranged(width).paper.height())) + shadowMargins.top() + shadowMargins.bottom();
}

bool GovernancePaperCard::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), toolTipAt(help->pos()), this);
        return true;
    }
    return QAbstractButton::event(event);
}

void GovernancePaperCard::resizeEvent(QResizeEvent *event)
{
    placeBadge();
    QAbstractButton::resizeEvent(event);
}

void GovernancePaperCard::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void GovernancePaperCard::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void GovernancePaperCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The click is reported from inside the release; a click from the
    // keyboard then finds no modifiers.
    m_clickModifiers = event->modifiers();
    QAbstractButton::mouseReleaseEvent(event);
    m_clickModifiers = Qt::NoModifier;
}

void GovernancePaperCard::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void GovernancePaperCard::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

void GovernancePaperCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    placeBadge();
    update();
}

void GovernancePaperCard::followRegistry()
{
    if (!m_badge)
        return;
    m_badge->setState(m_registry ? m_registry->state(m_item) : resolvePatternSyncState(m_item, nullptr));
    // The badge's width moves the version badge and the match text along.
    forgetArrangements();
    placeBadge();
    update();
}

void GovernancePaperCard::placeBadge()
{
    if (!m_badge)
        return;
    const QRectF place = arranged(width()).badge.translated(0, m_hovered ? -1 : 0);
    m_badge->setGeometry(QRect(QPoint(qRound(place.left()), qRound(place.top())), m_badge->sizeHint()));
}

QImage GovernancePaperCard::shadow(const QSizeF &paper) const
{
    const double ratio = devicePixelRatioF();
    std::deque<CastShadow> &kept = castShadows();
    for (const CastShadow &cast : kept)
        if (cast.paper == paper && cast.hovered == m_hovered && cast.ratio == ratio)
            return cast.image;
    const double radius = m_hovered ? 4 : 2;
    const double pad = 2 * radius;
    const QSizeF whole(paper.width() + 2 * pad, paper.height() + 2 * pad);
    QImage image((whole * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(GovernancePaperShape::path(QRectF(QPointF(pad, pad), paper)),
                         QColor(0, 0, 0, int(std::lround(255 * (m_hovered ? 0.17 : 0.10)))));
    }
    // Two box passes of half the radius come close to a blur of the radius.
    paperBlur(image, int(std::lround(radius * ratio / 2)));
    if (kept.size() == keptShadows)
        kept.pop_front();
    kept.push_back({paper, m_hovered, ratio, image});
    return image;
}

QImage GovernancePaperCard::laid(const QRectF &paper, QPointF &at) const
{
    const double ratio = devicePixelRatioF();
    const bool down = isDown();
    const QColor canvas = QuorlTheme::canvas.in(palette());
    const QColor card = QuorlTheme::card.in(palette());
    const QColor tone = governanceKindTone(m_item.kind).in(palette());
    const QColor ink = QuorlTheme::ink.in(palette());
    // The image starts on a whole device pixel `pad` or a little more above
    // and left of the paper, its shadow `pad` wider all round, a little
    // lower; the paper lies `pad` and `phase` in.
    const double pad = m_hovered ? 8 : 4;
    const QPointF corner = paper.topLeft() - QPointF(pad, pad);
    at = QPointF(std::floor(corner.x() * ratio) / ratio, std::floor(corner.y() * ratio) / ratio);
    const QPointF phase = corner - at;
    const LaidPaper::Look look{paper.size(), phase,        m_hovered,   down,       ratio,
                               canvas.rgba(), card.rgba(), tone.rgba(), ink.rgba()};
    std::deque<LaidPaper> &kept = laidPapers();
    for (const LaidPaper &laid : kept)
        if (laid.look == look)
            return laid.image;
    const QSizeF whole(paper.width() + 2 * pad + 1, paper.height() + 2 * pad + paperShadowOffset + 1);
    QImage image((whole * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(canvas);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(phase + QPointF(0, paperShadowOffset), shadow(paper.size()));
        const QRectF place(phase + QPointF(pad, pad), paper.size());
        const QPainterPath outline = GovernancePaperShape::path(place);
        QColor wash = tone;
        wash.setAlphaF(0.16f);
        painter.fillPath(outline, card);
        painter.fillPath(outline, wash);
        if (down) {
            QColor pressed = ink;
            pressed.setAlphaF(0.05f);
            painter.fillPath(outline, pressed);
        }
        painter.fillPath(GovernancePaperShape::fold(place), tone);
    }
    if (kept.size() == keptPapers)
        kept.pop_front();
    kept.push_back({look, image});
    return image;
}

void GovernancePaperCard::layTall(QPainter &painter, const QRectF &paper) const
{
    const QColor tone = governanceKindTone(m_item.kind).in(palette());
    const QPainterPath outline = GovernancePaperShape::path(paper);
    painter.fillPath(outline.translated(0, paperShadowOffset),
                     QColor(0, 0, 0, int(std::lround(255 * (m_hovered ? 0.17 : 0.10)))));
    QColor wash = tone;
    wash.setAlphaF(0.16f);
    painter.fillPath(outline, QuorlTheme::card.in(palette()));
    painter.fillPath(outline, wash);
    if (isDown()) {
        QColor pressed = QuorlTheme::ink.in(palette());
        pressed.setAlphaF(0.05f);
        painter.fillPath(outline, pressed);
    }
    painter.fillPath(GovernancePaperShape::fold(paper), tone);
}

void GovernancePaperCard::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Arrangement &parts = arranged(width());
    const QRectF paper = paperRect();
    const double lift = m_hovered ? -1 : 0;
    if (paper.height() > tallestLaidPaper) {
        layTall(painter, paper);
    } else {
        QPointF at;
        const QImage face = laid(paper, at);
        painter.drawImage(at, face);
    }
    if (m_keyboardFocus && hasFocus()) {
        painter.setPen(QPen(SystemColours::blue.in(palette()), 2));
        painter.drawPath(GovernancePaperShape::path(paper.adjusted(1, 1, -1, -1)));
    }

    const auto lines = [&](const QStringList &texts, const QRectF &box, const QFont &font, const QColor &colour) {
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(colour);
        double top = box.top() + lift;
        // Only the lines in the part being drawn: a whole name may be
        // thousands of them.
        const QRect exposed = event->rect();
        for (const QString &text : texts) {
            if (top + metrics.lineSpacing() >= exposed.top() && top <= exposed.bottom() + 1)
                painter.drawText(QPointF(box.left(), top + metrics.ascent()), text);
            top += metrics.lineSpacing();
        }
    };
    const QColor ink = QuorlTheme::ink.in(palette());
    const QColor secondary = SystemColours::secondary.in(palette());
    lines(parts.titleLines, parts.title, paperTitleFont(m_compact), ink);
    lines(parts.summaryLines, parts.summary, paperSummaryFont(m_compact), secondary);
    if (m_compact)
        return;

    const QFont small = paperSmallFont();
    painter.setFont(small);
    const QRectF version = parts.version.translated(0, lift);
    QColor plate = ink;
    plate.setAlphaF(0.05f);
    QPainterPath badge;
    badge.addRoundedRect(version, 4, 4);
    painter.fillPath(badge, plate);
    painter.setPen(ink);
    painter.drawText(version, Qt::AlignCenter, versionText(m_item));
    painter.setPen(secondary);
    painter.drawText(parts.match.translated(0, lift), Qt::AlignLeft | Qt::AlignVCenter, parts.matchShown);
    if (const Warning mark = warning(m_item); mark != Warning::none) {
        const ThemeColour colour = mark == Warning::missingDescription ? SystemColours::redText : paperOrangeMark;
        painter.drawImage(parts.warning.translated(0, lift),
                          drawSymbol(QStringLiteral("exclamationmark.triangle"), paperWarningSize,
                                     colour.in(palette()), devicePixelRatioF()));
    }
    if (!parts.categoriesShown.isEmpty())
        painter.drawText(parts.categories.translated(0, lift), Qt::AlignLeft | Qt::AlignVCenter,
                         parts.categoriesShown);
}

} // namespace quorl
