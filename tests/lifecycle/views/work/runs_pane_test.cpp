#include "lifecycle/views/work/runs_pane.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(RunsPaneTest, AFailedRunShowsItsOutputAndARunWithALogOpensIt)
{
    using Tone = LifecycleRunLine::Tone;
    LifecycleRunLine failed{QUuid::createUuid(), "09:40", "Checkout", "", "0s", "failed", Tone::bad, {}, {}};
    failed.output = "boom\nQuorl: the command ended with exit status 3.";
    failed.log = "/state/logs/gates/run/1-checkout.log";
    LifecycleRunLine passed{QUuid::createUuid(), "09:12", "Checkout", "", "1s", "passed", Tone::good, {}, {}};
    passed.log = "/state/logs/gates/other/1-checkout.log";
    const LifecycleRunLine counted{QUuid::createUuid(), "09:00", "Checkout", "", "\u2014", "passed", Tone::good, {}, {}};

    std::vector<std::filesystem::path> opened;
    LifecycleParts::RunsPane pane(QStringLiteral("clock"), QStringLiteral("Runs"), QString(), {failed, passed, counted},
                                  [&opened](const std::filesystem::path &log) { opened.push_back(log); });
    const QList<QLabel *> outputs = pane.findChildren<QLabel *>(QStringLiteral("runOutput"));
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(outputs.front()->text(), QString::fromStdString(failed.output));
    const QList<QPushButton *> buttons = pane.findChildren<QPushButton *>(QStringLiteral("openRunLog"));
    ASSERT_EQ(buttons.size(), 2) << "a run without a log offers none";
    for (QPushButton *button : buttons)
        button->click();
    EXPECT_EQ(opened, (std::vector<std::filesystem::path>{*failed.log, *passed.log}));

    LifecycleParts::RunsPane without(QStringLiteral("clock"), QStringLiteral("Runs"), QString(), {failed});
    EXPECT_TRUE(without.findChildren<QPushButton *>(QStringLiteral("openRunLog")).isEmpty());
}

} // namespace
} // namespace quorl
