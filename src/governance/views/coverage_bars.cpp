#include "governance/views/coverage_bars.h"

#include "governance/coverage/coverage_scan.h"
#include "governance/views/coverage_tones.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

// The capsule track with the tone laid over its leading end; the fill is
// not clamped, as a fraction never passes one.
class CoverageMeter final : public QWidget {
public:
    CoverageMeter(ThemeColour tone, QWidget *parent) : QWidget(parent), m_tone(tone)
    {
        setFixedHeight(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setFraction(std::optional<double> fraction)
    {
        m_fraction = fraction;
        update();
    }
    std::optional<double> fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double height = 9.6;
        const QRectF track(0, (this->height() - height) / 2, width(), height);
        QPainterPath capsule;
        capsule.addRoundedRect(track, height / 2, height / 2);
        painter.fillPath(capsule, LifecycleStyle::muted.in(palette()));
        const double filled = m_fraction ? *m_fraction * track.width() : 0;
        if (filled > 0) {
            QPainterPath part;
            part.addRoundedRect(QRectF(track.left(), track.top(), filled, height), std::min(height, filled) / 2,
                                height / 2);
            painter.fillPath(part, m_tone.in(palette()));
        }
    }

private:
    ThemeColour m_tone;
    std::optional<double> m_fraction;
};

} // namespace

class CoverageBars::Bar final : public QWidget {
public:
    Bar(const QString &name, const QString &title, ThemeColour tone, ThemeColour ink, QWidget *parent)
        : QWidget(parent), m_ink(ink), m_meter(new CoverageMeter(tone, this))
    {
        setObjectName(name);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(7);
        auto *labels = new QHBoxLayout;
        labels->setContentsMargins(0, 0, 0, 0);
        labels->addWidget(new ThemedLabel(title, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), this));
        labels->addStretch(1);
        m_value = new ThemedLabel(QStringLiteral("\u2014"), LifecycleStyle::mutedForeground,
                                  QuorlTheme::font(14.4, QFont::Medium), this);
        m_value->setObjectName(name + QStringLiteral("Value"));
        labels->addWidget(m_value);
        column->addLayout(labels);
        column->addWidget(m_meter);
    }

    void setFraction(std::optional<double> fraction)
    {
        m_value->setText(fraction ? QString::fromStdString(CoverageScan::percent(*fraction)) : QStringLiteral("\u2014"));
        m_value->setColour(fraction ? m_ink : LifecycleStyle::mutedForeground);
        m_meter->setFraction(fraction);
    }

private:
    ThemeColour m_ink;
    ThemedLabel *m_value;
    CoverageMeter *m_meter;
};

CoverageBars::CoverageBars(QWidget *parent)
    : QWidget(parent),
      m_patterns(new Bar(QStringLiteral("patternsBar"), QStringLiteral("Patterns"), LifecycleStyle::patternTone,
                         coveragePatternInk, this)),
      m_principles(new Bar(QStringLiteral("principlesBar"), QStringLiteral("Principles"),
                           LifecycleStyle::principleTone, coveragePrincipleInk, this))
{
    setObjectName(QStringLiteral("coverageBars"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_patterns);
    column->addWidget(m_principles);
    setScan(nullptr);
}

std::optional<CoverageBars::Shares> CoverageBars::shares(const CoverageScan *scan)
{
    if (!scan)
        return std::nullopt;
    const CoverageTotals totals = scan->totals();
    if (totals.files == 0)
        return Shares{};
    return Shares{double(totals.patternCovered) / double(totals.files),
                  double(totals.principleCovered) / double(totals.files)};
}

void CoverageBars::setScan(std::shared_ptr<const CoverageScan> scan)
{
    // The page hands its scan over on every redraw; the same one again
    // would only count the same.
    if (m_counted && !m_shown.owner_before(scan) && !scan.owner_before(m_shown))
        return;
    m_counted = true;
    m_shown = scan;
    const std::optional<Shares> shown = shares(scan.get());
    m_patterns->setFraction(shown ? std::optional(shown->patterns) : std::nullopt);
    m_principles->setFraction(shown ? std::optional(shown->principles) : std::nullopt);
}

} // namespace quorl
