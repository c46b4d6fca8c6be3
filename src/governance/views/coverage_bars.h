#pragma once

#include <QWidget>

#include <memory>
#include <optional>

namespace quorl {

class ThemedLabel;
struct CoverageScan;
struct ThemeColour;

// The shares of a scan's files that patterns and principles govern: two
// labelled capsule meters, one above the other. A file governed by both
// counts in both, so the two may add up to more than 100%.
class CoverageBars final : public QWidget {
    Q_OBJECT
public:
    explicit CoverageBars(QWidget *parent = nullptr);

    void setScan(std::shared_ptr<const CoverageScan> scan);

    // None without a scan; 0 for a scan without files.
    static std::optional<double> patternFraction(const CoverageScan *scan);
    static std::optional<double> principleFraction(const CoverageScan *scan);

private:
    class Bar;
    Bar *m_patterns;
    Bar *m_principles;
};

} // namespace quorl
