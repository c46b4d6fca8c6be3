#pragma once

#include "lifecycle/engine/snapshot/lifecycle_overview.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace quorl {

class BrowserCatalog;
class ShowOpener;

// One section of Home: a header of symbol, title, an optional count and
// an optional action on the right, above the section's content.
class HomeSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 14.4;
    static constexpr double headerSpacing = 9.6;

    HomeSection(const QString &symbol, const QString &title, const std::optional<QString> &count, QWidget *action,
                QWidget *content, QWidget *parent = nullptr);
};

// The pieces Home lays into its sections.
namespace HomeSections {

// The plain header button of Coverage and Housekeeping: the text beside
// the pop-out symbol.
QWidget *headerAction(const QString &title, const QString &help, std::function<void()> action);

// One pill per running kind of work, wrapped in rows; "Nothing running"
// without any. A pressed pill hands over its state.
QWidget *goingOn(const std::vector<GoingOn> &entries, std::function<void(GoingOn::State)> open);

// The inputs that wait on the person as a table whose rows are chosen;
// "None" without any. Without an opener the place lines are left out.
QWidget *needsYou(const std::vector<NeedsYouRow> &rows, std::function<void(const NeedsYouRow &)> open,
                  ShowOpener *opener, BrowserCatalog *catalog);

} // namespace HomeSections

} // namespace quorl
