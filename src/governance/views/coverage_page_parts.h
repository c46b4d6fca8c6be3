#pragma once

#include "core/time/date.h"

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

struct CoverageScan;
enum class CoverageStatus;

namespace CoveragePageParts {

// "Scanning…", "Not scanned", "Scanned just now" under a minute (also for a
// scan newer than `now`), else "Scanned 5m ago" and the like.
QString scanTime(bool scanning, const CoverageScan *scan, Date now);

// The root's crumbs: the project's, then one per component of `root`
// (empty pieces dropped); each but the last zooms out to its folder. Their
// titles are drawn with their control characters as pictures and read out
// as they are.
QWidget *breadcrumb(const QString &project, const std::string &root, std::function<void(std::string)> zoom,
                    QWidget *parent);

// The four statuses with their dots and labels.
QWidget *legend(QWidget *parent);

// A dot of the given fill, for the legend and the panels.
QWidget *statusDot(CoverageStatus status, double size, QWidget *parent);

} // namespace CoveragePageParts

// A crumb that zooms out: its title in the link colour, plain otherwise,
// and its control characters as their pictures (visiblePath); read out, it
// is the title itself.
class CoverageCrumbLink final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CoverageCrumbLink(const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorl
