#include "governance/views/governance_category_picker.h"
#include "support/user_input.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QPushButton>
#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// The menu's entries under one section title, as the person sees them.
struct CategoryPickerSection {
    QString title;
    std::vector<QAction *> toggles;
};

std::vector<CategoryPickerSection> categoryPickerSections(QMenu &menu)
{
    std::vector<CategoryPickerSection> sections;
    for (QAction *action : menu.actions()) {
        if (action->isSeparator())
            sections.push_back({action->text(), {}});
        else if (!sections.empty())
            sections.back().toggles.push_back(action);
    }
    return sections;
}

QAction *categoryPickerToggle(QMenu &menu, const QString &section, const QString &name)
{
    for (CategoryPickerSection &found : categoryPickerSections(menu))
        if (found.title == section)
            for (QAction *toggle : found.toggles)
                if (toggle->text() == name)
                    return toggle;
    return nullptr;
}

// The names ticked when the menu opens over the typed line.
std::vector<QString> categoryPickerTicked(GovernanceCategoryPicker &picker)
{
    Q_EMIT picker.menu().aboutToShow();
    std::vector<QString> ticked;
    for (const CategoryPickerSection &section : categoryPickerSections(picker.menu()))
        for (QAction *toggle : section.toggles)
            if (toggle->isChecked())
                ticked.push_back(section.title + QStringLiteral("/") + toggle->text());
    return ticked;
}

TEST(GovernanceCategoryPickerTest, TheMenuListsTheCatalogueByGroupInAlphabeticalOrder)
{
    GovernanceCategoryPicker picker;
    EXPECT_EQ(picker.chooseButton().text(), QStringLiteral("Choose categories"));
    EXPECT_EQ(picker.field().placeholderText(), QStringLiteral("Categories, separated by commas"));
    EXPECT_EQ(picker.field().accessibleName(), QStringLiteral("Categories"));
    EXPECT_EQ(picker.chooseButton().menu(), &picker.menu());

    std::vector<std::pair<QString, std::size_t>> shape;
    for (const CategoryPickerSection &section : categoryPickerSections(picker.menu()))
        shape.emplace_back(section.title, section.toggles.size());
    const std::vector<std::pair<QString, std::size_t>> expected = {
        {QStringLiteral("Architecture"), 4}, {QStringLiteral("Backend"), 5}, {QStringLiteral("Data"), 5},
        {QStringLiteral("Frontend"), 7},     {QStringLiteral("Ops"), 4},     {QStringLiteral("Quality"), 4}};
    EXPECT_EQ(shape, expected);
    // Catalogue order within a group.
    const std::vector<QAction *> data = categoryPickerSections(picker.menu())[2].toggles;
    EXPECT_EQ(data.front()->text(), QStringLiteral("Data Models"));
    EXPECT_EQ(data.back()->text(), QStringLiteral("Caching"));
    // Drawn with its ampersand rather than a shortcut mark.
    EXPECT_EQ(categoryPickerSections(picker.menu())[5].toggles[2]->text(), QStringLiteral("Linting && Formatting"));
}

TEST(GovernanceCategoryPickerTest, TicksFollowTheLineAndRewriteIt)
{
    struct Case {
        const char *name;
        QString typed;
        std::vector<QString> tickedBefore;
        QString section;
        QString toggle;
        QString expected;
    };
    const Case cases[] = {
        {"an empty line", QString(), {}, QStringLiteral("Data"), QStringLiteral("Caching"),
         QStringLiteral("data:caching")},
        {"spaces around a comma",
         QStringLiteral("data:models , ops:logging"),
         {QStringLiteral("Data/Data Models"), QStringLiteral("Ops/Logging")},
         QStringLiteral("Quality"),
         QStringLiteral("CI/CD"),
         QStringLiteral("data:models, ops:logging, quality:ci-cd")},
        {"unticking removes every duplicate",
         QStringLiteral("data:models,ops:logging,data:models"),
         {QStringLiteral("Data/Data Models"), QStringLiteral("Ops/Logging")},
         QStringLiteral("Data"),
         QStringLiteral("Data Models"),
         QStringLiteral("ops:logging")},
        {"another entry off keeps the duplicates",
         QStringLiteral("data:models, ops:logging, data:models"),
         {QStringLiteral("Data/Data Models"), QStringLiteral("Ops/Logging")},
         QStringLiteral("Ops"),
         QStringLiteral("Logging"),
         QStringLiteral("data:models, data:models")},
        {"unknown ids stay", QStringLiteral("made:up, ops:logging"), {QStringLiteral("Ops/Logging")},
         QStringLiteral("Ops"), QStringLiteral("Logging"), QStringLiteral("made:up")},
        {"the frontend's error handling", QStringLiteral("backend:error-handling"),
         {QStringLiteral("Backend/Error Handling")}, QStringLiteral("Frontend"), QStringLiteral("Error Handling"),
         QStringLiteral("backend:error-handling, frontend:error-handling")},
        {"case counts", QStringLiteral("Data:Caching"), {}, QStringLiteral("Data"), QStringLiteral("Caching"),
         QStringLiteral("Data:Caching, data:caching")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        GovernanceCategoryPicker picker;
        QSignalSpy edited(&picker, &GovernanceCategoryPicker::edited);
        picker.field().setFocus();
        testing::keyClicks(&picker.field(), test.typed);
        EXPECT_EQ(edited.count(), test.typed.size());
        EXPECT_EQ(categoryPickerTicked(picker), test.tickedBefore);
        QAction *toggle = categoryPickerToggle(picker.menu(), test.section, test.toggle);
        ASSERT_NE(toggle, nullptr);
        edited.clear();
        toggle->trigger();
        EXPECT_EQ(picker.value(), test.expected);
        EXPECT_EQ(edited.count(), 1);
        EXPECT_EQ(toggle->isChecked(), picker.ticked(toggle->data().toString().toStdString()));
    }
}

TEST(GovernanceCategoryPickerTest, SettingTheLineFromTheDraftIsNoEdit)
{
    GovernanceCategoryPicker picker;
    QSignalSpy edited(&picker, &GovernanceCategoryPicker::edited);
    picker.setValue(QStringLiteral("ops:logging"));
    EXPECT_EQ(edited.count(), 0);
    EXPECT_TRUE(categoryPickerToggle(picker.menu(), QStringLiteral("Ops"), QStringLiteral("Logging"))->isChecked());
    picker.setValue(QString());
    EXPECT_TRUE(categoryPickerTicked(picker).empty());
}

} // namespace
} // namespace quorl::testing
