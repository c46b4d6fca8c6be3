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

    // The shares of the files patterns and principles govern: none
    // without a scan; 0 for a scan without files.
    struct Shares {
        double patterns = 0;
        double principles = 0;
    };
    static std::optional<Shares> shares(const CoverageScan *scan);

private:
    class Bar;
    Bar *m_patterns;
    Bar *m_principles;
    // The scan the shares were counted from, not kept alive for them.
    std::weak_ptr<const CoverageScan> m_shown;
    bool m_counted = false;
};

} // namespace quorl
