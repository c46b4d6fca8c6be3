#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QToolButton;

namespace quorl {

class LongTextLabel;

// The collapsible "Pattern details" of one review column: name, summary,
// what the pattern applies to and its categories. Starts closed; whether it
// is open belongs to the group alone.
class RegistryReviewMetadata final : public QWidget {
    Q_OBJECT
public:
    RegistryReviewMetadata(std::string name, std::string summary, std::string match,
                           std::vector<std::string> categories, QWidget *parent = nullptr);

    void set(std::string name, std::string summary, std::string match, std::vector<std::string> categories);
    QToolButton *toggle() const { return m_toggle; }
    QWidget *details() const { return m_details; }
    // The lines shown when open, top to bottom.
    QStringList lines() const;

private:
    QToolButton *m_toggle;
    QWidget *m_details;
    LongTextLabel *m_name;
    LongTextLabel *m_summary;
    LongTextLabel *m_match;
    LongTextLabel *m_categories;
};

} // namespace quorl
