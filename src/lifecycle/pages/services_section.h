#pragma once

#include "core/time/date.h"
#include "lifecycle/engine/snapshot/services_board.h"

#include <QColor>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace quorl {

// The services part of the Services page: its heading, the board's error,
// and one line per row with its Stop and "Open log", drawn from plain
// values so a page and a screenshot build it alike.
class ServicesSection final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const ServiceRow &)> stop;
        std::function<void(const ServiceRow &)> openLog;
        // Whether a row's log may be opened now.
        std::function<bool(const ServiceRow &)> logOffered;
    };

    explicit ServicesSection(Actions actions, QWidget *parent = nullptr);

    void show(const std::vector<ServiceRow> &rows, const std::optional<std::string> &error, Date now,
              QColor projectDot);

    // What the "URL" cell links: the row's address, else the first port on
    // the loopback host; none for neither.
    struct Link {
        QString label;
        QUrl url;
    };
    static std::optional<Link> link(const ServiceRow &row);
    // How long a service has run, in its largest whole unit.
    static std::string uptime(std::optional<Date> startedAt, Date now);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Makes the body anew from these.
    void draw(const std::vector<ServiceRow> &rows, const std::optional<std::string> &error, Date now,
              QColor projectDot);
    // One widget per column, in the table's order.
    std::vector<QWidget *> rowCells(const ServiceRow &row, Date now, QColor projectDot);

    Actions m_actions;
    // What was last shown, drawn again when the appearance changes.
    std::vector<ServiceRow> m_rows;
    std::optional<std::string> m_error;
    Date m_now;
    QColor m_projectDot;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
};

// Why a service's log is not opened, or none when it may be: an agent names
// the file, so it must be a regular file, after resolving links, inside one
// of the folders a project's logs may live in (the project folder, its
// environments' worktrees, the logs folder beside its record).
std::optional<std::string> serviceLogRefusal(const std::filesystem::path &log,
                                             const std::vector<std::filesystem::path> &folders);

} // namespace quorl
