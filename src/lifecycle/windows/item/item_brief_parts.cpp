#include "lifecycle/windows/item/item_brief_parts.h"

#include "lifecycle/pages/git/git_view_parts.h"
#include "lifecycle/views/bars/next_step_bar.h"
#include "lifecycle/views/item/item_detail.h"
#include "lifecycle/views/item/item_outcome_texts.h"
#include "lifecycle/views/place_line.h"
#include "lifecycle/views/show_opener.h"
#include "lifecycle/windows/item/item_brief.h"
#include "platform/theme/symbols.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"
#include "widgets/text/words_field.h"
#include "window_kit/text/markdown_blocks_text.h"
#include "window_kit/text/themed_rich_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace quorl {

namespace {

int briefPartsPoints(double length)
{
    return int(std::round(length));
}

QVBoxLayout *briefPartsColumn(QWidget *on, double spacing)
{
    auto *column = new QVBoxLayout(on);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(briefPartsPoints(spacing));
    return column;
}

ThemedLabel *briefPartsText(const QString &text, ThemeColour colour, const QFont &font)
{
    auto *label = new ThemedLabel(text, colour, font);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *briefPartsSymbol(const QString &name, double size, ThemeColour colour, const QWidget &on)
{
    auto *label = new QLabel;
    const double ratio = on.devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(drawSymbol(name, size, colour.in(on.palette()), ratio));
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignTop);
    return label;
}

QPushButton *briefPartsButton(const QString &title, VerdictButtonStyle::Style style, const char *name)
{
    auto *button = new QPushButton(title);
    button->setObjectName(QString::fromUtf8(name));
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

// A rounded card filled with the card colour and outlined inside its shape.
class BriefPartsCard final : public QWidget {
public:
    BriefPartsCard(ThemeColour line, double opacity) : m_line(line), m_opacity(opacity) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor line = m_line.in(palette());
        line.setAlphaF(line.alphaF() * m_opacity);
        painter.setBrush(LifecycleStyle::card.in(palette()));
        painter.setPen(QPen(line, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    ThemeColour m_line;
    double m_opacity;
};

// The small dot before a finding, its bottom a point under the first line's
// baseline.
class BriefPartsDot final : public QWidget {
public:
    explicit BriefPartsDot(const QFont &font)
    {
        const QFontMetrics metrics(font);
        setFixedSize(5, metrics.ascent() + 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = LifecycleStyle::mutedForeground.in(palette());
        fill.setAlphaF(0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(0, height() - 5, 5, 5));
    }
};

// The upper-case "You" or "Planner" badge on an outcome card.
class BriefPartsBadge final : public QLabel {
public:
    explicit BriefPartsBadge(bool byPerson) : m_byPerson(byPerson)
    {
        setText(byPerson ? QStringLiteral("YOU") : QStringLiteral("PLANNER"));
        setObjectName(QStringLiteral("outcomeBadge"));
        setFont(QuorlTheme::font(9.5, QFont::DemiBold));
        setContentsMargins(6, 2, 6, 2);
        setToolTip(byPerson ? QStringLiteral("Your Becomes setting fixed the shape")
                            : QStringLiteral("The planner proposed the shape"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_byPerson ? LifecycleStyle::blue.in(palette()) : LifecycleStyle::muted.in(palette());
        if (m_byPerson)
            fill.setAlphaF(0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.setPen(m_byPerson ? LifecycleStyle::blue.in(palette()) : LifecycleStyle::mutedForeground.in(palette()));
        painter.setFont(font());
        painter.drawText(contentsRect(), Qt::AlignCenter, text());
    }

private:
    bool m_byPerson;
};

QWidget *briefPartsPrototypeCard(const ItemDetail::Prototype &prototype, const ItemBriefParts::Shows *shows)
{
    auto *card = new BriefPartsCard(prototype.direction ? LifecycleStyle::violet : LifecycleStyle::border,
                                    prototype.direction ? 0.5 : 1.0);
    card->setObjectName(QStringLiteral("prototypeCard"));
    auto *row = new QHBoxLayout(card);
    const int pad = briefPartsPoints(12);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(briefPartsPoints(12));
    row->addWidget(briefPartsSymbol(prototype.proofOfConcept ? QStringLiteral("flask") : QStringLiteral("iphone"), 15.6,
                                    LifecycleStyle::violet, *card),
                   0, Qt::AlignVCenter);
    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    auto *what = briefPartsText(QString::fromStdString(prototype.what), LifecycleStyle::foreground,
                                QuorlTheme::font(15.6, QFont::DemiBold));
    what->setMaximumHeight(2 * QFontMetrics(what->font()).lineSpacing());
    text->addWidget(what);
    if (prototype.place) {
        if (shows) {
            text->addWidget(new PlaceLine(*prototype.place, 14.4, shows->opener, shows->browsers));
        } else {
            auto *line = briefPartsText(QString::fromStdString(prototype.place->line()),
                                        LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
            line->setObjectName(QStringLiteral("placeLine"));
            text->addWidget(line);
        }
    } else if (prototype.proofOfConcept) {
        text->addWidget(
            briefPartsText(QStringLiteral("Proof of concept"), LifecycleStyle::mutedForeground, QuorlTheme::font(11)));
    }
    row->addLayout(text, 1);
    const std::optional<ShowPlace::Opening> opening =
        prototype.place ? prototype.place->opening() : std::optional<ShowPlace::Opening>();
    if (shows && opening) {
        auto *open = briefPartsButton(QStringLiteral("Open"), VerdictButtonStyle::Style::plain, "openPrototype");
        open->setIcon(GitViewParts::symbolIcon(QStringLiteral("arrow.up.right.square"), 14, *open));
        ShowOpener *opener = &shows->opener;
        QObject::connect(open, &QPushButton::clicked, open, [opener, opening = *opening, browser = prototype.place->browser] {
            opener->open(opening, browser);
        });
        row->addWidget(open, 0, Qt::AlignVCenter);
    }
    return card;
}

// A words field of the brief: the words typed live in the brief's state,
// so a rebuild of the section shows them again.
struct BriefPartsWords {
    const char *placeholder;
    const char *action;
    const char *name;
    void (ItemBrief::*submit)();
    void (ItemBrief::*cancel)();
    void (ItemBrief::*typed)(const QString &);
};

QWidget *briefPartsWords(ItemBrief &brief, const BriefPartsWords &words, const QString &text)
{
    const QPointer<ItemBrief> self(&brief);
    auto *field = new LifecycleWordsField(
        QString::fromUtf8(words.placeholder), text, QString::fromUtf8(words.action), false,
        [self, submit = words.submit] {
            if (self)
                (self->*submit)();
        },
        [self, cancel = words.cancel] {
            if (self)
                (self->*cancel)();
        });
    field->setObjectName(QString::fromUtf8(words.name));
    QObject::connect(field, &LifecycleWordsField::textChanged, field, [self, typed = words.typed](const QString &now) {
        if (self)
            (self->*typed)(now);
    });
    return field;
}

QWidget *briefPartsDirection(ItemBrief &brief, const ItemDetail::Prototype &prototype)
{
    if (!prototype.direction) {
        if (!prototype.approved)
            return nullptr;
        auto *approved = new QWidget;
        approved->setObjectName(QStringLiteral("directionApproved"));
        auto *row = new QHBoxLayout(approved);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(briefPartsPoints(4.8));
        row->addWidget(briefPartsSymbol(QStringLiteral("checkmark"), 12, LifecycleStyle::success, *approved));
        row->addWidget(new ThemedLabel(QStringLiteral("Direction approved"), LifecycleStyle::successText,
                                       QuorlTheme::font(14.4)));
        row->addStretch(1);
        return approved;
    }
    const QUuid input = *prototype.direction;
    const QPointer<ItemBrief> self(&brief);
    if (brief.redirecting() && brief.redirecting()->input == input) {
        return briefPartsWords(brief, {"What should change in the prototype?", "Redirect", "redirectField",
                                       &ItemBrief::redirect, &ItemBrief::cancelRedirect, &ItemBrief::setRedirectWords},
                               brief.redirecting()->words);
    }
    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("directionButtons"));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(briefPartsPoints(9.6));
    auto *right = briefPartsButton(QStringLiteral("Direction\u2019s right"), VerdictButtonStyle::Style::good,
                                   "directionRight");
    QObject::connect(right, &QPushButton::clicked, right, [self, input] {
        if (self)
            self->approveDirection(input);
    });
    auto *redirect = briefPartsButton(QStringLiteral("Redirect\u2026"), VerdictButtonStyle::Style::plain, "redirect");
    QObject::connect(redirect, &QPushButton::clicked, redirect, [self, input] {
        if (self)
            self->startRedirect(input);
    });
    row->addWidget(right);
    row->addWidget(redirect);
    row->addStretch(1);
    return buttons;
}

QWidget *briefPartsOutcomeCard(const ItemDetail &detail)
{
    const ItemDetail::Outcome &outcome = *detail.outcome;
    const bool atSignOff = detail.stage == PlanningStage::signOff;
    auto *card = new BriefPartsCard(atSignOff ? LifecycleStyle::amberLine : LifecycleStyle::border,
                                    atSignOff ? 0.6 : 1.0);
    card->setObjectName(QStringLiteral("outcomeCard"));
    auto *column = briefPartsColumn(card, 0);

    auto *titleRow = new QHBoxLayout;
    const int pad = briefPartsPoints(14.4);
    titleRow->setContentsMargins(pad, pad, pad, pad);
    titleRow->setSpacing(briefPartsPoints(9.6));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *title = briefPartsText(QString::fromStdString(ItemOutcomeTexts::title(outcome)), LifecycleStyle::foreground,
                                 QuorlTheme::font(15.6, QFont::DemiBold));
    title->setObjectName(QStringLiteral("outcomeTitle"));
    names->addWidget(title);
    if (outcome.shape == ItemShape::epic) {
        const QFont small = QuorlTheme::font(14.4);
        auto *count = briefPartsText(QString::fromStdString(ItemOutcomeTexts::storyCount(outcome.stories.size())),
                                     LifecycleStyle::mutedForeground, small);
        count->setObjectName(QStringLiteral("storyCount"));
        names->addWidget(count);
        auto *stories = new QVBoxLayout;
        stories->setContentsMargins(0, 4, 0, 0);
        stories->setSpacing(2);
        for (std::size_t n = 0; n < outcome.stories.size(); ++n)
            stories->addWidget(briefPartsText(
                QString::number(n + 1) + QStringLiteral(". ") + QString::fromStdString(outcome.stories[n]),
                LifecycleStyle::mutedForeground, small));
        names->addLayout(stories);
    }
    titleRow->addLayout(names, 1);
    titleRow->addWidget(new BriefPartsBadge(outcome.setByPerson), 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, LifecycleStyle::border.in(card->palette()));
    divider->setPalette(line);
    column->addWidget(divider);

    auto *footer = new ThemedLabel(QString::fromStdString(ItemOutcomeTexts::footer(detail)),
                                   LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    footer->setObjectName(QStringLiteral("outcomeFooter"));
    footer->setContentsMargins(pad, briefPartsPoints(7.68), pad, briefPartsPoints(7.68));
    column->addWidget(footer);
    return card;
}

QWidget *briefPartsSignOff(ItemBrief &brief, const ItemDetail &detail)
{
    const QPointer<ItemBrief> self(&brief);
    if (brief.sendingBack()) {
        return briefPartsWords(brief, {"What should change in the outcome?", "Send back", "sendBackField",
                                       &ItemBrief::sendBack, &ItemBrief::cancelSendBack, &ItemBrief::setSendBackNote},
                               *brief.sendingBack());
    }
    auto *controls = new QWidget;
    controls->setObjectName(QStringLiteral("signOffControls"));
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(briefPartsPoints(9.6));
    auto *signOff = briefPartsButton(QStringLiteral("Sign off"), VerdictButtonStyle::Style::good, "signOff");
    signOff->setIcon(GitViewParts::symbolIcon(QStringLiteral("signature"), 14, *signOff, LifecycleStyle::success));
    signOff->setEnabled(detail.openQuestions().empty());
    QObject::connect(signOff, &QPushButton::clicked, signOff, [self] {
        if (self)
            self->signOff();
    });
    auto *sendBack = briefPartsButton(QStringLiteral("Send back\u2026"), VerdictButtonStyle::Style::plain, "sendBack");
    QObject::connect(sendBack, &QPushButton::clicked, sendBack, [self] {
        if (self)
            self->startSendBack();
    });
    auto *help = briefPartsText(QString::fromStdString(ItemOutcomeTexts::signOffHelp(detail.outcome->shape)),
                                LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    help->setMaximumHeight(2 * QFontMetrics(help->font()).lineSpacing());
    row->addWidget(signOff);
    row->addWidget(sendBack);
    row->addWidget(help, 1);
    return controls;
}

} // namespace

QWidget *ItemBriefParts::findings(const ItemDetail &detail)
{
    auto *findings = new QWidget;
    findings->setObjectName(QStringLiteral("findingsList"));
    auto *column = briefPartsColumn(findings, 5.76);
    const QFont font = QuorlTheme::font(15.6);
    for (const std::string &finding : detail.findings) {
        auto *row = new QHBoxLayout;
        row->setSpacing(briefPartsPoints(9.6));
        row->addWidget(new BriefPartsDot(font), 0, Qt::AlignTop);
        auto *text = new ThemedRichLabel(
            [markdown = QString::fromStdString(finding), font](const QPalette &palette) {
                return MarkdownBlocksText::inlineHtml(markdown, font, LifecycleStyle::link.in(palette));
            },
            LifecycleStyle::foreground, font);
        text->setObjectName(QStringLiteral("finding"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return findings;
}

QWidget *ItemBriefParts::answered(ItemBrief &brief, const ItemDetail &detail)
{
    auto *answered = new QWidget;
    answered->setObjectName(QStringLiteral("answeredRows"));
    auto *column = briefPartsColumn(answered, 9.6);
    const QPointer<ItemBrief> self(&brief);
    for (const ItemDetail::Asked &asked : detail.answered()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(briefPartsPoints(7.2));
        auto *check = briefPartsSymbol(QStringLiteral("checkmark"), 10, LifecycleStyle::success, *answered);
        check->setContentsMargins(0, 4, 0, 0);
        row->addWidget(check, 0, Qt::AlignTop);
        auto *text = new ThemedRichLabel(
            [question = QString::fromStdString(asked.text).toHtmlEscaped(),
             answer = QString::fromStdString(asked.answer.value_or("")).toHtmlEscaped()](const QPalette &palette) {
                return question + QStringLiteral(" \u00b7 <span style=\"color:%1\">")
                                      .arg(LifecycleStyle::mutedForeground.in(palette).name()) +
                       answer + QStringLiteral("</span>");
            },
            LifecycleStyle::foreground, QuorlTheme::font(15.6));
        text->setObjectName(QStringLiteral("answeredQuestion"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
        if (ItemOutcomeTexts::offersChange(detail, asked)) {
            auto *change = new NextStepLink(QStringLiteral("Change"));
            change->setObjectName(QStringLiteral("changeAnswer"));
            change->setToolTip(
                QStringLiteral("Reopen it with your answer shown; the planner hears that you changed your mind"));
            QObject::connect(change, &QAbstractButton::clicked, change, [self, question = asked.id] {
                if (self)
                    self->changeAnswer(question);
            });
            row->addWidget(change, 0, Qt::AlignTop);
        }
        column->addLayout(row);
    }
    return answered;
}

QWidget *ItemBriefParts::prototypes(ItemBrief &brief, const ItemDetail &detail, const Shows *shows)
{
    auto *prototypes = new QWidget;
    prototypes->setObjectName(QStringLiteral("prototypeList"));
    auto *column = briefPartsColumn(prototypes, 9.6);
    for (const ItemDetail::Prototype &prototype : detail.prototypes) {
        column->addWidget(briefPartsPrototypeCard(prototype, shows));
        if (QWidget *direction = briefPartsDirection(brief, prototype))
            column->addWidget(direction);
    }
    return prototypes;
}

QWidget *ItemBriefParts::outcome(ItemBrief &brief, const ItemDetail &detail)
{
    auto *outcome = new QWidget;
    outcome->setObjectName(QStringLiteral("outcomeContents"));
    auto *column = briefPartsColumn(outcome, detail.outcome ? 9.6 : 2);
    if (detail.outcome) {
        column->addWidget(briefPartsOutcomeCard(detail));
        if (detail.stage == PlanningStage::signOff)
            column->addWidget(briefPartsSignOff(brief, detail));
    } else if (const std::optional<std::string> becomes = ItemOutcomeTexts::becomesText(detail)) {
        column->addWidget(briefPartsText(QString::fromStdString(*becomes), LifecycleStyle::mutedForeground,
                                         QuorlTheme::font(15.6)));
    } else {
        for (const PlanOutput &written : detail.written)
            column->addWidget(briefPartsText(QString::fromStdString(written.title + " \u00b7 " + written.state),
                                             LifecycleStyle::foreground, QuorlTheme::font(15.6)));
    }
    return outcome;
}

} // namespace quorl
