#pragma once

#include <QWidget>

#include <filesystem>

class QLabel;

namespace quorl {

class GovernanceUpdates;

// The banner of a project whose last README rewrite failed: the sentence
// and a button that tries the rewrite again. Hidden while the project has
// no failure; follows every change of the failures.
class GovernanceReadmeNotice final : public QWidget {
    Q_OBJECT

public:
    GovernanceReadmeNotice(std::filesystem::path project, GovernanceUpdates &updates, QWidget *parent = nullptr);

    QString text() const;
    void retry();

private:
    void redraw();

    std::filesystem::path m_project;
    GovernanceUpdates &m_updates;
    QWidget *m_banner;
    QLabel *m_text;
};

} // namespace quorl
