#include "governance/views/governance_audit.h"
#include "governance/views/governance_category_picker.h"
#include "screens/canvas_page.h"
#include "screens/screen_catalog.h"

#include <QLineEdit>
#include <QMenu>

namespace quorl::testing {

namespace {

GovernanceItem categoryScenePattern(std::string name, std::vector<std::string> categories)
{
    GovernanceItem item;
    item.name = std::move(name);
    item.categories = std::move(categories);
    return item;
}

// The picker as a pattern's properties show it, its menu drawn open in
// place below it.
QWidget *categoryPickerScene()
{
    QVBoxLayout *column = nullptr;
    QWidget *root = canvasPage(column, {20, 20, 20, 20});
    auto *picker = new GovernanceCategoryPicker;
    picker->setValue(QStringLiteral("data:models , ops:logging, team:billing"));
    column->addWidget(picker);
    QMenu *menu = &picker->menu();
    Q_EMIT menu->aboutToShow();
    menu->setParent(root, Qt::Widget);
    menu->setFixedSize(menu->sizeHint());
    column->addWidget(menu, 0, Qt::AlignRight);
    column->addStretch(1);
    return root;
}

// No settings file lies under the project, so the whole catalogue shows.
QWidget *categoryAuditScene()
{
    return new GovernanceAudit("/nonexistent/shop",
                               {categoryScenePattern("Cached prices", {"data:caching", "data:models"}),
                                categoryScenePattern("Quiet logs", {"ops:logging"}),
                                categoryScenePattern("Cache keys", {"data:caching"})});
}

} // namespace

void addGovernanceCategoryScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("governance");
    catalog.add({area, QStringLiteral("category-picker"), {640, 900},
                 [](ViewFixture &) { return categoryPickerScene(); }, false});
    catalog.add({area, QStringLiteral("category-audit"), {GovernanceAudit::width, GovernanceAudit::height},
                 [](ViewFixture &) { return categoryAuditScene(); }});
}

} // namespace quorl::testing
