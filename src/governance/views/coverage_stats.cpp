#include "governance/views/coverage_stats.h"

#include "governance/coverage/coverage_scan.h"
#include "governance/views/coverage_tones.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

const std::array<ThemeColour, 4> &coverageStatTones()
{
    static const std::array<ThemeColour, 4> tones = {LifecycleStyle::foreground, LifecycleStyle::foreground,
                                                     coveragePatternInk, LifecycleStyle::mutedForeground};
    return tones;
}

const std::array<QString, 4> &coverageStatNames()
{
    static const std::array<QString, 4> names = {QStringLiteral("files"), QStringLiteral("disk"),
                                                 QStringLiteral("covered"), QStringLiteral("unmanaged")};
    return names;
}

} // namespace

const std::array<QString, 4> &CoverageStats::labels()
{
    static const std::array<QString, 4> texts = {QStringLiteral("files"), QStringLiteral("on disk"),
                                                 QStringLiteral("pattern-covered"), QStringLiteral("unmanaged")};
    return texts;
}

std::array<std::optional<QString>, 4> CoverageStats::figures(const CoverageScan *scan)
{
    if (!scan)
        return {};
    const CoverageTotals totals = scan->totals();
    return {QString::number(qlonglong(totals.files)), QString::fromStdString(CoverageScan::size(totals.bytes)),
            QString::number(qlonglong(totals.patternCovered)), QString::number(qlonglong(totals.unmanaged))};
}

CoverageStats::CoverageStats(bool grid, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("coverageStats"));
    std::array<QWidget *, 4> columns{};
    for (std::size_t index = 0; index < columns.size(); ++index) {
        auto *column = new QWidget(this);
        column->setObjectName(coverageStatNames()[index]);
        auto *stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        m_values[index] = new ThemedLabel(QStringLiteral("\u2014"), LifecycleStyle::mutedForeground,
                                          QuorlTheme::font(21.6, QFont::DemiBold), column);
        m_values[index]->setObjectName(coverageStatNames()[index] + QStringLiteral("Value"));
        auto *label = new ThemedLabel(labels()[index], LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), column);
        // A label is never cut short: its column is at least as wide.
        label->setMinimumWidth(label->sizeHint().width());
        stack->addWidget(m_values[index], 0, Qt::AlignHCenter);
        stack->addWidget(label, 0, Qt::AlignHCenter);
        column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        columns[index] = column;
    }
    if (grid) {
        auto *layout = new QGridLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(14);
        for (std::size_t index = 0; index < columns.size(); ++index)
            layout->addWidget(columns[index], int(index / 2), int(index % 2), Qt::AlignCenter);
    } else {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(14);
        for (QWidget *column : columns)
            layout->addWidget(column, 1, Qt::AlignVCenter);
    }
    setScan(nullptr);
}

void CoverageStats::setScan(std::shared_ptr<const CoverageScan> scan)
{
    // The page hands its scan over on every redraw; the same one again
    // would only count the same.
    if (m_counted && !m_shown.owner_before(scan) && !scan.owner_before(m_shown))
        return;
    m_counted = true;
    m_shown = scan;
    const auto values = figures(scan.get());
    for (std::size_t index = 0; index < values.size(); ++index) {
        m_values[index]->setText(values[index].value_or(QStringLiteral("\u2014")));
        m_values[index]->setColour(values[index] ? coverageStatTones()[index] : LifecycleStyle::mutedForeground);
    }
}

} // namespace quorl
