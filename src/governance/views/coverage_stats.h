#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

namespace quorl {

class ThemedLabel;
struct CoverageScan;

// Four totals of a scan: files, size on disk, pattern-covered and
// unmanaged files; one row on the Coverage page, a two-by-two grid on Home.
// Without a scan each figure is an em dash.
class CoverageStats final : public QWidget {
    Q_OBJECT
public:
    explicit CoverageStats(bool grid, QWidget *parent = nullptr);

    void setScan(std::shared_ptr<const CoverageScan> scan);

    // The four value texts in figure order, none without a scan.
    static std::array<std::optional<QString>, 4> figures(const CoverageScan *scan);
    static const std::array<QString, 4> &labels();

private:
    std::array<ThemedLabel *, 4> m_values{};
    // The scan the figures were counted from, not kept alive for them.
    std::weak_ptr<const CoverageScan> m_shown;
    bool m_counted = false;
};

} // namespace quorl
