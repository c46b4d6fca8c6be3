#include "governance/views/coverage_page_parts.h"

#include "core/text/visible_path.h"
#include "governance/coverage/coverage_scan.h"
#include "governance/coverage/treemap.h"
#include "governance/views/coverage_tones.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>

namespace quorl {

namespace {

class CoverageDot final : public QWidget {
public:
    CoverageDot(CoverageStatus status, double size, QWidget *parent) : QWidget(parent), m_status(status)
    {
        setFixedSize(int(size + 0.5), int(size + 0.5));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(coverageStatusFill(m_status, palette()));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    CoverageStatus m_status;
};

QFont coverageCrumbFont(QFont::Weight weight)
{
    return QuorlTheme::font(14.4, weight);
}

} // namespace

QString CoveragePageParts::scanTime(bool scanning, const CoverageScan *scan, Date now)
{
    if (scanning)
        return QStringLiteral("Scanning\u2026");
    if (!scan)
        return QStringLiteral("Not scanned");
    const double age = std::chrono::duration<double>(now - scan->scannedAt).count();
    if (age < 60)
        return QStringLiteral("Scanned just now");
    return QStringLiteral("Scanned %1 ago").arg(QString::fromStdString(LifecycleClock::span(age, false)));
}

QWidget *CoveragePageParts::statusDot(CoverageStatus status, double size, QWidget *parent)
{
    return new CoverageDot(status, size, parent);
}

QWidget *CoveragePageParts::breadcrumb(const QString &project, const std::string &root,
                                       std::function<void(std::string)> zoom, QWidget *parent)
{
    auto *crumbs = new QWidget(parent);
    crumbs->setObjectName(QStringLiteral("breadcrumb"));
    auto *row = new QHBoxLayout(crumbs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The crumbs zoom by the folders' own bytes: a name that is no UTF-8
    // would come back from its title as another name, which no file has.
    const std::vector<std::string> pieces = Treemap::components(root);
    auto crumb = [&](const QString &title, const std::string &path, bool last) {
        if (last) {
            auto *plain = new ThemedLabel(visiblePath(title), LifecycleStyle::foreground,
                                          coverageCrumbFont(QFont::DemiBold), crumbs);
            plain->setObjectName(QStringLiteral("currentCrumb"));
            plain->setAccessibleName(title);
            row->addWidget(plain);
            return;
        }
        auto *link = new CoverageCrumbLink(title, crumbs);
        link->setProperty("path", QString::fromStdString(path));
        QObject::connect(link, &QAbstractButton::clicked, crumbs, [zoom, path] { zoom(path); });
        row->addWidget(link);
    };
    crumb(project, std::string(), pieces.empty());
    std::string path;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        row->addWidget(new ThemedLabel(QStringLiteral("\u203a"), LifecycleStyle::mutedForeground,
                                       coverageCrumbFont(QFont::Normal), crumbs));
        if (index > 0)
            path += '/';
        path += pieces[index];
        crumb(QString::fromStdString(pieces[index]), path, index + 1 == pieces.size());
    }
    return crumbs;
}

QWidget *CoveragePageParts::legend(QWidget *parent)
{
    auto *legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("legend"));
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (CoverageStatus status : allCoverageStatuses) {
        auto *entry = new QHBoxLayout;
        entry->setSpacing(5);
        entry->addWidget(statusDot(status, 8, legend));
        const std::string_view label = coverageStatusLabel(status);
        entry->addWidget(new ThemedLabel(QString::fromUtf8(label.data(), qsizetype(label.size())),
                                         LifecycleStyle::mutedForeground, QuorlTheme::font(11), legend));
        row->addLayout(entry);
    }
    return legend;
}

CoverageCrumbLink::CoverageCrumbLink(const QString &title, QWidget *parent) : QAbstractButton(parent)
{
    setText(visiblePath(title));
    // A button takes the letter after an ampersand in its text for its
    // shortcut; in a folder's name it is only a letter.
    setShortcut(QKeySequence());
    setAccessibleName(title);
    setFont(coverageCrumbFont(QFont::Normal));
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("crumbLink"));
}

QSize CoverageCrumbLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2, metrics.height());
}

void CoverageCrumbLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(LifecycleStyle::link.in(palette()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace quorl
