#pragma once

#include "governance/governance_category_coverage.h"
#include "governance/governance_item.h"

#include <QDialog>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorl {

// The category audit: which of the design scopes the project asks for have
// at least one pattern, and which are still gaps. It reads the project's
// scopes each time it is shown, off the main thread, and lists the whole
// catalogue until (or unless) they are known.
class GovernanceAudit final : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 700;
    static constexpr int height = 640;

    // `items` are the library's documents in library order.
    GovernanceAudit(std::filesystem::path project, std::vector<GovernanceItem> items, QWidget *parent = nullptr);

    // The sheet over `over`, closed by "Done" or Escape and then deleted.
    static GovernanceAudit *present(QWidget *over, std::filesystem::path project, std::vector<GovernanceItem> items);

    const std::vector<GovernanceCategoryCoverage> &rows() const { return m_rows; }
    QLabel &summaryLine() const { return *m_summary; }
    QPushButton &doneButton() const { return *m_done; }
    // True once the read begun by the latest showing has landed.
    bool loaded() const { return m_loaded; }
    // The project's scopes as read; the sheet shows these rows.
    void setActive(std::optional<std::set<std::string>> active);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    std::filesystem::path m_project;
    std::vector<GovernanceItem> m_items;
    std::optional<std::set<std::string>> m_active;
    std::vector<GovernanceCategoryCoverage> m_rows;
    QLabel *m_summary;
    QPushButton *m_done;
    QWidget *m_list;
    QVBoxLayout *m_column;
    bool m_loaded = false;
    // The number of the latest read; an earlier one lands nowhere.
    std::shared_ptr<int> m_latest = std::make_shared<int>(0);
};

} // namespace quorl
