#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "shell/settings/settings_context.h"
#include "workspace_kit/settings_layout.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class SettingsContextTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    void SetUp() override { root = makeRoot(false); }
    void TearDown() override
    {
        root->shutdown();
        settle();
    }

    static void settle()
    {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    fs::path limitsFile() const { return state / contextLimitsFileName; }

    static void commit(SettingsIntegerField *field, const QString &text)
    {
        field->setText(text);
        Q_EMIT field->editingFinished();
    }

    static std::vector<QString> familyRows(const SettingsContext &context)
    {
        std::vector<QString> rows;
        for (SettingsRow *row : context.perModelGroup()->findChildren<SettingsRow *>())
            if (row->label())
                rows.push_back(row->label()->text());
        return rows;
    }

    std::unique_ptr<AppModel> root;
};

TEST_F(SettingsContextTest, ShowsTheDefaultsAndEnablesTheFieldsByMode)
{
    SettingsContext context(*root);
    EXPECT_EQ(context.modePicker()->currentText(), QStringLiteral("At the limit and when idle"));
    EXPECT_EQ(context.tokenLimitField()->number(), 500000);
    EXPECT_EQ(context.turnsField()->number(), 10);
    EXPECT_EQ(context.idleFloorField()->number(), 150000);
    EXPECT_TRUE(familyRows(context).empty());
    EXPECT_EQ(context.idleFloorField()->toolTip(),
              QStringLiteral("When idle, Quorl compacts only a context above this many tokens"));

    struct Case {
        int mode;
        const char *title;
        bool limit;
        bool turns;
        bool floor;
    };
    for (const Case &c : std::vector<Case>{{0, "Off", false, false, false},
                                           {1, "At the limit", true, true, false},
                                           {2, "At the limit and when idle", true, true, true}}) {
        Q_EMIT context.modePicker()->activated(c.mode);
        EXPECT_EQ(context.modePicker()->currentText(), QString::fromLatin1(c.title));
        EXPECT_EQ(context.tokenLimitField()->isEnabled(), c.limit) << c.title;
        EXPECT_EQ(context.turnsField()->isEnabled(), c.turns) << c.title;
        EXPECT_EQ(context.idleFloorField()->isEnabled(), c.floor) << c.title;
        // The per-model rows are never disabled.
        EXPECT_TRUE(context.newFamilyField()->isEnabled()) << c.title;
        EXPECT_EQ(ContextLimits::read(state)->compactionMode, CompactionMode(c.mode)) << c.title;
    }
}

TEST_F(SettingsContextTest, AddsTrimmedLowerCasedFamiliesInOrderAndReplacesADuplicate)
{
    SettingsContext context(*root);
    struct Case {
        const char *typed;
        const char *tokens;
        bool enabled;
    };
    for (const Case &c : std::vector<Case>{{"", "100", false},
                                           {" \t ", "100", false},
                                           {"opus", "0", false},
                                           {"opus", "-5", false},
                                           {"opus", "1", true},
                                           {"  Opus ", "200000", true}}) {
        context.newFamilyField()->setText(QString::fromLatin1(c.typed));
        context.newLimitField()->setText(QString::fromLatin1(c.tokens));
        EXPECT_EQ(context.addButton()->isEnabled(), c.enabled) << '"' << c.typed << "\" " << c.tokens;
    }
    context.addButton()->click();
    settle();
    EXPECT_EQ(root->contextLimits().compactTokenLimitByModel, (std::map<std::string, std::int64_t>{{"opus", 200000}}));
    EXPECT_EQ(context.newFamilyField()->text(), QString());
    EXPECT_EQ(context.newLimitField()->number(), 0);
    EXPECT_FALSE(context.addButton()->isEnabled());

    for (const auto &[typed, tokens] : std::vector<std::pair<const char *, const char *>>{
             {"sonnet", "300000"}, {"haiku", "90000"}, {"OPUS", "250000"}}) {
        context.newFamilyField()->setText(QString::fromLatin1(typed));
        context.newLimitField()->setText(QString::fromLatin1(tokens));
        context.add();
        settle();
    }
    EXPECT_EQ(familyRows(context), (std::vector<QString>{QStringLiteral("haiku"), QStringLiteral("opus"),
                                                         QStringLiteral("sonnet")}));
    EXPECT_EQ(ContextLimits::read(state)->compactTokenLimitByModel,
              (std::map<std::string, std::int64_t>{{"haiku", 90000}, {"opus", 250000}, {"sonnet", 300000}}));
    EXPECT_EQ(SettingsContext::familyWord(QStringLiteral("\tClaude-Opus 4 ")), "claude-opus 4");
}

TEST_F(SettingsContextTest, AFamilysRowEditsAndRemovesExactlyThatFamily)
{
    ContextLimits limits;
    limits.compactTokenLimitByModel = {{"haiku", 90000}, {"opus", 200000}};
    root->setContextLimits(limits);
    SettingsContext context(*root);
    ASSERT_EQ(familyRows(context).size(), 2u);
    auto fields = context.perModelGroup()->findChildren<SettingsIntegerField *>();
    // The first is the haiku row's; the add row's field comes last.
    commit(fields.front(), QStringLiteral("0"));
    settle();
    EXPECT_EQ(root->contextLimits().compactTokenLimitByModel.at("haiku"), 0) << "zero is kept as typed";
    EXPECT_EQ(familyRows(context).size(), 2u);

    QToolButton *removeOpus = nullptr;
    for (QToolButton *button : context.perModelGroup()->findChildren<QToolButton *>())
        if (button->accessibleName() == QStringLiteral("Remove opus"))
            removeOpus = button;
    ASSERT_NE(removeOpus, nullptr);
    EXPECT_EQ(removeOpus->toolTip(), QStringLiteral("Remove"));
    removeOpus->click();
    settle();
    EXPECT_EQ(familyRows(context), std::vector<QString>{QStringLiteral("haiku")});
    EXPECT_EQ(ContextLimits::read(state)->compactTokenLimitByModel,
              (std::map<std::string, std::int64_t>{{"haiku", 0}}));
}

TEST_F(SettingsContextTest, AnUnchangedOrUnreadableValueWritesNothing)
{
    SettingsContext context(*root);
    Q_EMIT context.modePicker()->activated(2);
    commit(context.tokenLimitField(), QStringLiteral("500000"));
    commit(context.turnsField(), QStringLiteral("ten"));
    settle();
    EXPECT_FALSE(fs::exists(limitsFile())) << "nothing differed";
    EXPECT_EQ(context.turnsField()->number(), 10) << "an unreadable text shows the value again";

    commit(context.turnsField(), QStringLiteral("4"));
    settle();
    ASSERT_TRUE(fs::exists(limitsFile()));
    const auto written = fs::last_write_time(limitsFile());
    fs::last_write_time(limitsFile(), written - std::chrono::hours(1));
    commit(context.turnsField(), QStringLiteral("4"));
    Q_EMIT context.modePicker()->activated(2);
    settle();
    EXPECT_EQ(fs::last_write_time(limitsFile()), written - std::chrono::hours(1));
    EXPECT_EQ(ContextLimits::read(state)->preserveRecentTurns, 4);
}

} // namespace
} // namespace quorl
