#include "lifecycle/windows/decision/input_popout_document.h"

#include "lifecycle/engine/decision/input_detail.h"
#include "lifecycle/engine/decision/input_kind_words.h"
#include "lifecycle/models/input_kind_look.h"
#include "lifecycle/views/cards/input_kind_tint.h"
#include "lifecycle/views/cards/where_to_look_card.h"
#include "lifecycle/views/cards/why_callout.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/proposal/proposal_tag.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/heading_font.h"
#include "widgets/text/own_markup.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "window_kit/text/markdown_blocks_text.h"
#include "workspace_kit/workspace_flow_layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

QString popoutText(const std::string &text)
{
    return QString::fromStdString(text);
}

ThemedLabel *popoutLabel(const QString &text, double size, ThemeColour colour, QWidget *parent,
                         QFont::Weight weight = QFont::Normal, bool wraps = true)
{
    auto *label = new ThemedLabel(text, colour, QuorlTheme::font(size, weight), parent);
    label->setWordWrap(wraps);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The card of the checks block: the card fill, a 1-point border and
// corners of radius 10.
class PopoutCard final : public QWidget {
public:
    PopoutCard(double vertical, double sides, QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
    {
        m_column->setContentsMargins(px(sides), px(vertical), px(sides), px(vertical));
    }
    QVBoxLayout &column() const { return *m_column; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(shape, LifecycleStyle::card.in(palette()));
        painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
        painter.drawPath(shape);
    }

private:
    QVBoxLayout *m_column;
};

// The number of a check in its small outlined box.
class PopoutCheckNumber final : public QWidget {
public:
    PopoutCheckNumber(int number, QWidget *parent) : QWidget(parent), m_number(number) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.8, 5.8);
        painter.setPen(LifecycleStyle::mutedForeground.in(palette()));
        painter.setFont(QuorlTheme::font(11));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// A titled block of the page: its upper-case title over its content.
QVBoxLayout *popoutSection(const QString &title, const char *name, QVBoxLayout &column, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QString::fromLatin1(name));
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(px(9.6));
    auto *heading = new ThemedLabel(title, LifecycleStyle::mutedForeground,
                                    capitalsFont(13.2, QFont::DemiBold, 0.528), section);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    stack->addWidget(heading);
    column.addWidget(section);
    return stack;
}

QPushButton *popoutLink(const QString &title, const QString &help, std::function<void()> action, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(help);
    QFont font = QuorlTheme::font(14.4);
    font.setUnderline(true);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    return button;
}

QWidget *popoutHeader(const InputDetail &detail, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("decisionHeader"));
    auto *stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(px(7.2));
    auto *kicker = new QWidget(header);
    auto *kickerRow = new QHBoxLayout(kicker);
    kickerRow->setContentsMargins(0, 0, 0, 0);
    kickerRow->setSpacing(px(7.2));
    // The sign-off green is a fill colour: its text takes the darker form.
    const ThemeColour accent = detail.kind == InputKind::greenLight ? proposalGoodText : tint(tone(detail.kind));
    kickerRow->addWidget(new SymbolView(popoutText(detail.kickerSymbol), 12, accent, kicker));
    auto *kickerText =
        new ThemedLabel(popoutText(detail.kicker).toUpper(), accent, capitalsFont(11, QFont::DemiBold, 0.55), kicker);
    kickerText->setObjectName(QStringLiteral("kicker"));
    kickerRow->addWidget(kickerText, 1);
    stack->addWidget(kicker);
    if (detail.title) {
        auto *title = popoutLabel(popoutText(*detail.title), 28.8, LifecycleStyle::foreground, header, QFont::DemiBold);
        title->setObjectName(QStringLiteral("decisionTitle"));
        stack->addWidget(title);
    }
    if (detail.quote) {
        auto *quote = popoutLabel(popoutText(*detail.quote), 21.6, LifecycleStyle::foreground, header, QFont::Medium);
        quote->setObjectName(QStringLiteral("decisionQuote"));
        stack->addWidget(quote);
    }
    auto *context = popoutLabel(popoutText(detail.context), 15.6, LifecycleStyle::mutedForeground, header);
    context->setObjectName(QStringLiteral("decisionContext"));
    stack->addWidget(context);
    return header;
}

QWidget *popoutGlance(const std::vector<InputDetail::Glance> &glance, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("glance"));
    auto *flow = new WorkspaceFlowLayout(7.2, row);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto &figure : glance) {
        auto *tile = new QWidget(row);
        auto *line = new QHBoxLayout(tile);
        line->setContentsMargins(0, 0, px(16.8), 0);
        line->setSpacing(px(4.8));
        line->addWidget(popoutLabel(popoutText(figure.value), 18, LifecycleStyle::foreground, tile, QFont::DemiBold, false),
                        0, Qt::AlignBaseline);
        line->addWidget(popoutLabel(popoutText(figure.label), 14.4, LifecycleStyle::foreground, tile, QFont::Normal, false),
                        0, Qt::AlignBaseline);
        flow->addWidget(tile);
    }
    return row;
}

void popoutChecks(const InputDetail &detail, QVBoxLayout &column, QWidget *parent)
{
    const bool hasText = detail.checksText && !detail.checksText->empty();
    if (!detail.checksHeading || (detail.checks.empty() && !detail.checksText && !detail.notJudge))
        return;
    QVBoxLayout *stack = popoutSection(popoutText(*detail.checksHeading), "checks", column, parent);
    if (hasText) {
        auto *card = new PopoutCard(14.4, 16.8, parent);
        card->setObjectName(QStringLiteral("checksText"));
        card->column().addWidget(new MarkdownBlocksText(popoutText(*detail.checksText), 16.8, nullptr, card));
        stack->addWidget(card);
    }
    int number = 0;
    for (const std::string &check : detail.checks) {
        auto *card = new PopoutCard(9.6, 14.4, parent);
        card->setObjectName(QStringLiteral("check"));
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new PopoutCheckNumber(++number, card), 0, Qt::AlignTop);
        row->addWidget(popoutLabel(popoutText(check), 16.8, LifecycleStyle::foreground, card), 1, Qt::AlignTop);
        card->column().addLayout(row);
        stack->addWidget(card);
    }
    if (detail.notJudge) {
        auto *line = popoutLabel(QStringLiteral("<b>Not this time: </b>") + popoutText(*detail.notJudge).toHtmlEscaped(),
                                 14.4, LifecycleStyle::mutedForeground, parent);
        drawAsOwnMarkup(*line);
        line->setObjectName(QStringLiteral("notJudge"));
        stack->addWidget(line);
    }
}

QWidget *popoutStep(const InputDetail::Step &step, InputKind kind, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("step"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(9.6));
    auto *mark = new SymbolView(step.now ? QString::fromLatin1(inputKindSymbol(kind)) : QStringLiteral("checkmark.circle"),
                                13, step.now ? LifecycleStyle::amberLine : LifecycleStyle::success, row);
    mark->setContentsMargins(0, 2, 0, 0);
    line->addWidget(mark, 0, Qt::AlignTop);
    auto *words = new QVBoxLayout;
    words->setSpacing(1);
    words->addWidget(popoutLabel(popoutText(step.name), 15.6, LifecycleStyle::foreground, row,
                                 step.now ? QFont::DemiBold : QFont::Normal));
    words->addWidget(popoutLabel(popoutText(step.meta), 13.2, LifecycleStyle::mutedForeground, row));
    line->addLayout(words, 1);
    return row;
}

QWidget *popoutSinceShow(const std::string &text, const std::function<void(bool)> &openConversation, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("sinceShow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(popoutLabel(popoutText(text), 14.4, LifecycleStyle::mutedForeground, row, QFont::Normal, false));
    if (openConversation) {
        auto *diff = popoutLink(QStringLiteral("See the diff"), QStringLiteral("Open the conversation at its Files & git tab"),
                                [openConversation] { openConversation(true); }, row);
        diff->setObjectName(QStringLiteral("seeTheDiff"));
        line->addWidget(diff);
    }
    line->addStretch(1);
    return row;
}

QWidget *popoutByline(const InputDetail &detail, const std::function<void(bool)> &openConversation, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("byline"));
    auto *stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto *rule = new QWidget(block);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette ruled = rule->palette();
    ruled.setColor(QPalette::Window, LifecycleStyle::border.in(parent->palette()));
    rule->setPalette(ruled);
    stack->addWidget(rule);
    stack->addSpacing(px(16.8));
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(popoutLabel(popoutText(*detail.byline), 14.4, LifecycleStyle::foreground, block, QFont::Normal, false));
    if (detail.commit) {
        line->addWidget(popoutLabel(QStringLiteral("· commit"), 14.4, LifecycleStyle::mutedForeground, block,
                                    QFont::Normal, false));
        auto *commit = new ThemedLabel(popoutText(*detail.commit), LifecycleStyle::foreground,
                                       QuorlTheme::font(14.4, QFont::Normal, true), block);
        commit->setObjectName(QStringLiteral("commit"));
        commit->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(commit);
    }
    if (openConversation) {
        line->addWidget(popoutLabel(QStringLiteral("·"), 14.4, LifecycleStyle::mutedForeground, block, QFont::Normal, false));
        auto *open = popoutLink(QStringLiteral("open the conversation"), {}, [openConversation] { openConversation(false); },
                                block);
        open->setObjectName(QStringLiteral("openConversation"));
        line->addWidget(open);
    }
    line->addStretch(1);
    stack->addLayout(line);
    if (detail.remote) {
        auto *remote = popoutLabel(QStringLiteral("Also on your phone in QuorlRemote, with the same buttons."), 14.4,
                                   LifecycleStyle::mutedForeground, block);
        remote->setObjectName(QStringLiteral("remote"));
        stack->addSpacing(4);
        stack->addWidget(remote);
    }
    return block;
}

} // namespace

InputPopoutDocument::InputPopoutDocument(const InputDetail &detail, Services services, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("decisionDocument"));
    auto *centring = new QHBoxLayout(this);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(this);
    body->setMaximumWidth(px(columnWidth + 2 * 38.4));
    // The column takes the width up to its most; the sides share the rest.
    centring->addStretch(1);
    centring->addWidget(body, 1000);
    centring->addStretch(1);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(px(38.4), px(33.6), px(38.4), px(48));
    column->setSpacing(px(26.4));
    const auto &open = services.openConversation;

    column->addWidget(popoutHeader(detail, body));
    if (detail.paragraph && !detail.paragraph->empty()) {
        auto *paragraph = popoutLabel(popoutText(*detail.paragraph), 16.8, LifecycleStyle::foreground, body);
        paragraph->setObjectName(QStringLiteral("paragraph"));
        column->addWidget(paragraph);
    }
    if (!detail.glance.empty())
        column->addWidget(popoutGlance(detail.glance, body));
    if (detail.place)
        column->addWidget(new WhereToLookCard(*detail.place, services.shows, services.browsers, body));
    column->addWidget(new WhyCallout(detail.holding, popoutText(detail.whySymbol), popoutText(detail.why), body));
    popoutChecks(detail, *column, body);
    if (detail.optionsHeading) {
        QVBoxLayout *stack = popoutSection(popoutText(*detail.optionsHeading), "options", *column, body);
        if (detail.optionsIntro)
            stack->addWidget(popoutLabel(popoutText(*detail.optionsIntro), 15.6, LifecycleStyle::foreground, body));
        for (const auto &option : detail.options)
            stack->addWidget(new OptionCard(popoutText(option.title), popoutText(option.detail),
                                            option.tag ? std::optional<QString>(popoutText(*option.tag)) : std::nullopt,
                                            body));
    }
    if (!detail.trail.empty()) {
        QVBoxLayout *stack = popoutSection(QStringLiteral("This story so far"), "storySoFar", *column, body);
        stack->setSpacing(px(4.8));
        for (const auto &step : detail.trail)
            stack->addWidget(popoutStep(step, detail.kind, body));
        if (detail.sinceShow)
            stack->addWidget(popoutSinceShow(*detail.sinceShow, open, body));
    } else if (detail.sinceShow) {
        column->addWidget(popoutSinceShow(*detail.sinceShow, open, body));
    }
    if (!detail.questions.empty()) {
        QVBoxLayout *stack = popoutSection(QStringLiteral("Open questions"), "openQuestions", *column, body);
        for (const std::string &question : detail.questions) {
            auto *row = new QHBoxLayout;
            row->setSpacing(px(7.2));
            row->addWidget(new SymbolView(QStringLiteral("questionmark.bubble"), 11, LifecycleStyle::mutedForeground, body),
                           0, Qt::AlignTop);
            row->addWidget(popoutLabel(popoutText(question), 14.4, LifecycleStyle::mutedForeground, body), 1);
            stack->addLayout(row);
        }
    }
    if (detail.byline)
        column->addWidget(popoutByline(detail, open, body));
    column->addStretch(1);
}

} // namespace quorl
