#include "governance/views/governance_hero.h"

#include "platform/theme/governance_tone.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/themed_label.h"
#include "widgets/buttons/button_looks.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {
namespace {

// The tone as text: on a light page the amber and blue fills read too
// faintly as letters, so they are drawn darker there.
ThemeColour heroToneText(GovernanceKind kind)
{
    const ThemeColour tone = governanceKindTone(kind);
    return ThemeColour{QColor::fromRgba(tone.light).darker(165).rgba(), tone.dark};
}

// A symbol in a colour of the appearance, drawn again when it changes.
class HeroSymbol final : public QWidget {
public:
    HeroSymbol(QString name, double size, ThemeColour colour, QWidget *parent = nullptr)
        : QWidget(parent), m_name(std::move(name)), m_size(size), m_colour(colour)
    {
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QImage image = drawSymbol(m_name, m_size, m_colour.in(palette()), devicePixelRatioF());
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(m_size, m_size)), image);
    }

private:
    QString m_name;
    double m_size;
    ThemeColour m_colour;
};

// The coverage tile: the grid symbol over "Coverage" on a faint wash of the
// tone, in a plain button that does nothing without an action.
class HeroCoverageTile final : public QAbstractButton {
public:
    HeroCoverageTile(GovernanceKind kind, std::function<void()> open, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_kind(kind)
    {
        setObjectName(QStringLiteral("coverageTile"));
        setToolTip(QStringLiteral("Open coverage map"));
        setAssistiveName(*this, QStringLiteral("Coverage"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(GovernanceHero::tileWidth, GovernanceHero::tileHeight);
        auto *face = new QVBoxLayout(this);
        face->setContentsMargins(0, 0, 0, 0);
        face->setSpacing(10);
        face->addStretch(1);
        face->addWidget(new HeroSymbol(QStringLiteral("square.grid.3x3"), 30, heroToneText(kind)), 0, Qt::AlignHCenter);
        auto *label = new ThemedLabel(QStringLiteral("Coverage"), heroToneText(kind), QuorlTheme::font(13));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Inside a button a child takes the button's text role, which the
        // label's own colour does not set.
        label->setForegroundRole(QPalette::WindowText);
        face->addWidget(label, 0, Qt::AlignHCenter);
        face->addStretch(1);
        connect(this, &QAbstractButton::clicked, this, [open = std::move(open)] {
            if (open)
                open();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tone = governanceKindTone(m_kind).in(palette());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        QColor fill = tone;
        fill.setAlphaF(isDown() ? 0.16 : 0.08);
        painter.fillPath(shape, fill);
        tone.setAlphaF(0.25);
        painter.setPen(QPen(tone, 1));
        painter.drawPath(shape);
    }

private:
    GovernanceKind m_kind;
};

// The audit card on the card colour: its label, what it tells and the
// button that opens it.
class HeroAuditCard final : public QWidget {
public:
    HeroAuditCard(std::function<void()> audit, QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("auditCard"));
        setFixedWidth(GovernanceHero::auditWidth);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(8);
        auto *heading = new QHBoxLayout;
        heading->setSpacing(6);
        heading->addWidget(new HeroSymbol(QStringLiteral("checklist"), 15, QuorlTheme::ink));
        heading->addWidget(new ThemedLabel(QStringLiteral("Category audit"), QuorlTheme::ink,
                                           QuorlTheme::font(15, QFont::DemiBold)));
        heading->addStretch(1);
        column->addLayout(heading);
        auto *text = new ThemedLabel(QStringLiteral("See which design scopes have patterns and which are still gaps."),
                                     QuorlTheme::muted, QuorlTheme::font(13));
        text->setWordWrap(true);
        column->addWidget(text);
        auto *details = inVerdictLook(new QPushButton(QStringLiteral("See details")));
        details->setObjectName(QStringLiteral("seeDetails"));
        connect(details, &QPushButton::clicked, this, [audit = std::move(audit)] { audit(); });
        column->addWidget(details, 0, Qt::AlignLeft);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, QuorlTheme::card.in(palette()));
    }
};

} // namespace

GovernanceHero::GovernanceHero(GovernanceKind kind, int count, std::function<void()> openCoverage,
                               std::function<void()> audit, QWidget *parent)
    : QWidget(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("governanceHero"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    row->setSpacing(spacing);
    m_tile = new HeroCoverageTile(kind, std::move(openCoverage));
    row->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    auto *heading = new ThemedLabel(title(kind), QuorlTheme::ink, QuorlTheme::font(30, QFont::DemiBold));
    heading->setObjectName(QStringLiteral("heroTitle"));
    titles->addWidget(heading);
    auto *what = new ThemedLabel(subtitle(kind), QuorlTheme::muted, QuorlTheme::font(13));
    what->setObjectName(QStringLiteral("heroSubtitle"));
    what->setWordWrap(true);
    titles->addWidget(what);
    auto *countLine = new QHBoxLayout;
    m_number = new ThemedLabel(QString::number(count), heroToneText(kind), QuorlTheme::font(23, QFont::DemiBold));
    m_number->setObjectName(QStringLiteral("heroCount"));
    countLine->addWidget(m_number, 0, Qt::AlignVCenter);
    m_noun = new ThemedLabel(GovernanceHero::noun(kind, count), QuorlTheme::muted, QuorlTheme::font(13));
    m_noun->setObjectName(QStringLiteral("heroNoun"));
    countLine->addWidget(m_noun, 0, Qt::AlignVCenter);
    countLine->addStretch(1);
    titles->addLayout(countLine);
    row->addLayout(titles, 1);

    if (audit) {
        m_audit = new HeroAuditCard(std::move(audit));
        row->addWidget(m_audit, 0, Qt::AlignVCenter);
    }
}

void GovernanceHero::setCount(int count)
{
    m_number->setText(QString::number(count));
    m_noun->setText(noun(m_kind, count));
}

QString GovernanceHero::title(GovernanceKind kind)
{
    return kind == GovernanceKind::patterns ? QStringLiteral("Reusable Patterns") : QStringLiteral("Project Principles");
}

QString GovernanceHero::subtitle(GovernanceKind kind)
{
    return kind == GovernanceKind::patterns ? QStringLiteral("Portable ways of building, reusable across projects.")
                                            : QStringLiteral("The ideas and conventions this project holds true.");
}

QString GovernanceHero::noun(GovernanceKind kind, int count)
{
    const bool one = count == 1;
    if (kind == GovernanceKind::patterns)
        return one ? QStringLiteral("pattern") : QStringLiteral("patterns");
    return one ? QStringLiteral("principle") : QStringLiteral("principles");
}

} // namespace quorl
