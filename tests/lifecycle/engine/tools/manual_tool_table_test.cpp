#include "lifecycle/engine/tools/tool_catalogue.h"
#include "project/quorl_manual.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <set>

namespace quorl {
namespace {

// The manual's tool table is what agents read to pick a tool: it names the
// engine's whole catalogue, and a tool open to every role says so.
TEST(ManualToolTable, NamesExactlyTheEnginesToolsAndWhoMayCallThem)
{
    const QString manual = QString::fromStdString(QuorlManual::render(".quorl/patterns", "docs"));
    const qsizetype start = manual.indexOf(QStringLiteral("## The tools"));
    const qsizetype end = manual.indexOf(QStringLiteral("## The commands"));
    ASSERT_GE(start, 0);
    ASSERT_GT(end, start);
    const QString section = manual.mid(start, end - start);

    std::set<std::string> named;
    const QRegularExpression toolName(QStringLiteral("`([a-z_]+)`"));
    for (const QString &line : section.split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 4 || !cells[1].contains(QLatin1Char('`')))
            continue;
        const bool open = cells[2].trimmed() == QStringLiteral("Anyone");
        for (auto match = toolName.globalMatch(cells[1]); match.hasNext();) {
            const std::string tool = match.next().captured(1).toStdString();
            EXPECT_TRUE(named.insert(tool).second) << tool << " has two rows";
            EXPECT_EQ(open, !ToolCatalogue::permissions().contains(tool)) << tool;
        }
    }
    EXPECT_EQ(named, ToolCatalogue::names());
    EXPECT_EQ(named.size(), 44u);
}

} // namespace
} // namespace quorl
