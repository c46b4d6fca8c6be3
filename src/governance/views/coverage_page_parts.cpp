#include "governance/views/coverage_page_parts.h"

#include "core/text/visible_path.h"
#include "governance/coverage/coverage_scan.h"
#include "governance/coverage/treemap.h"
#include "governance/views/coverage_tones.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "widgets/style/assistive_names.h"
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

// The crumbs in one row that fits any width. A root deeper than the row
// has room for would otherwise widen the page past its window, or have the
// crumbs drawn over each other until none is left to zoom out with: the
// folders after the project's give way, from the first on, to an
// ellipsis, so the project's crumb and those nearest the current folder
// stay whole. The current folder's crumb is cut at the row's end.
class CoverageBreadcrumb final : public QWidget {
public:
    static constexpr int spacing = 4;

    explicit CoverageBreadcrumb(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("breadcrumb"));
        m_ellipsis = new ThemedLabel(QStringLiteral("\u2026"), LifecycleStyle::mutedForeground,
                                     coverageCrumbFont(QFont::Normal), this);
        m_ellipsis->setObjectName(QStringLiteral("foldedCrumbs"));
        m_ellipsis->hide();
    }

    // The project's crumb first, then each folder's separator and crumb.
    void add(QWidget *piece) { m_pieces.push_back(piece); }

    QSize sizeHint() const override
    {
        int width = 0;
        for (QWidget *piece : m_pieces)
            width += wide(piece) + spacing;
        return {std::max(width - spacing, 0), high()};
    }

    // The project's crumb, a separator and the ellipsis.
    QSize minimumSizeHint() const override
    {
        int width = 0;
        for (std::size_t index = 0; index < std::min<std::size_t>(m_pieces.size(), 2); ++index)
            width += wide(m_pieces[index]) + spacing;
        return {width + wide(m_ellipsis), high()};
    }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(); }

private:
    static int wide(const QWidget *piece) { return piece->sizeHint().width(); }

    int high() const
    {
        int height = 0;
        for (QWidget *piece : m_pieces)
            height = std::max(height, piece->sizeHint().height());
        return height;
    }

    void arrange()
    {
        // Pieces 1 and 2 are the first folder's separator and crumb; every
        // folder whose separator stands at `kept` or later is shown.
        std::size_t kept = 1;
        const bool folding = m_pieces.size() > 3 && sizeHint().width() > width();
        if (folding) {
            int used = minimumSizeHint().width();
            kept = m_pieces.size() - 2;
            while (kept > 3 && used + spacing + wide(m_pieces[kept]) + spacing + wide(m_pieces[kept + 1]) + spacing
                                       + wide(m_pieces[kept - 2]) + spacing + wide(m_pieces[kept - 1])
                                   <= width()) {
                used += spacing + wide(m_pieces[kept]) + spacing + wide(m_pieces[kept + 1]);
                kept -= 2;
            }
        }
        std::vector<QWidget *> shown;
        for (std::size_t index = 0; index < m_pieces.size(); ++index) {
            const bool visible = index <= 1 || index >= kept;
            m_pieces[index]->setVisible(visible);
            if (visible)
                shown.push_back(m_pieces[index]);
            if (index == 1 && folding)
                shown.push_back(m_ellipsis);
        }
        m_ellipsis->setVisible(folding);
        int left = 0;
        for (QWidget *piece : shown) {
            const int pieceWidth = piece == shown.back() ? std::max(std::min(wide(piece), width() - left), 0) : wide(piece);
            const int pieceHeight = piece->sizeHint().height();
            piece->setGeometry(left, (height() - pieceHeight) / 2, pieceWidth, pieceHeight);
            left += pieceWidth + spacing;
        }
    }

    std::vector<QWidget *> m_pieces;
    QWidget *m_ellipsis;
};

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
    auto *crumbs = new CoverageBreadcrumb(parent);
    // The crumbs zoom by the folders' own bytes: a name that is no UTF-8
    // would come back from its title as another name, which no file has.
    const std::vector<std::string> pieces = Treemap::components(root);
    auto crumb = [&](const QString &title, const std::string &path, bool last) {
        if (last) {
            auto *plain = new ThemedLabel(visiblePath(title), LifecycleStyle::foreground,
                                          coverageCrumbFont(QFont::DemiBold), crumbs);
            plain->setObjectName(QStringLiteral("currentCrumb"));
            setAssistiveName(*plain, title);
            crumbs->add(plain);
            return;
        }
        auto *link = new CoverageCrumbLink(title, crumbs);
        link->setProperty("path", QString::fromStdString(path));
        QObject::connect(link, &QAbstractButton::clicked, crumbs, [zoom, path] { zoom(path); });
        crumbs->add(link);
    };
    crumb(project, std::string(), pieces.empty());
    std::string path;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        crumbs->add(new ThemedLabel(QStringLiteral("\u203a"), LifecycleStyle::mutedForeground,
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
    setAssistiveName(*this, title);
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
