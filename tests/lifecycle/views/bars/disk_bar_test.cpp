#include "lifecycle/views/bars/disk_bar.h"
#include "platform/theme/contrast.h"

#include <QImage>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(DiskBar, ColoursByPositionAndWidthsByShareOfTheTotal)
{
    const std::vector<std::pair<std::size_t, std::string>> colours = {
        {0, "#2563eb"}, {1, "#7c3aed"}, {2, "#0f766e"}, {3, "#b16105"}, {4, "#6d7787"}, {6, "#6d7787"}};
    for (const auto &[position, name] : colours) {
        EXPECT_EQ(DiskBar::colour(position).name().toStdString(), name) << position;
        EXPECT_GE(contrastRatio(Qt::white, DiskBar::colour(position)), 4.5) << position << ": the part's white name";
    }

    struct Case {
        EnvironmentDisk disk;
        std::vector<double> widths;
    };
    const std::vector<Case> cases = {
        {{1000, {{"node_modules", 750}, {"other", 250}}}, {600, 200}},
        {{0, {{"empty", 0}}}, {0}},
        // A size that is zero or was not measured fills none of the bar,
        // whatever its parts say.
        {{0, {{"odd", 1}}}, {0}},
        {{-4, {{"odd", 3}, {"other", 1}}}, {0, 0}},
        // Parts that add up to more than the total (du rounds each) share
        // the bar and never run past its end.
        {{100, {{".git", 80}, {"other", 40}}}, {800.0 * 80 / 120, 800.0 * 40 / 120}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DiskBar(c.disk).widths(800), c.widths);
}

TEST(DiskBar, LabelsAndTooltipNameEachPartWithItsSize)
{
    DiskBar bar({3'145'728, {{"node_modules", 2'097'152}, {".git", 1'048'576}, {"empty", 0}}});
    EXPECT_EQ(DiskBar::label(bar.disk().parts[0]).toStdString(), "node_modules 2.0 GB");
    EXPECT_EQ(bar.toolTip().toStdString(), "node_modules 2.0 GB \u00B7 .git 1.0 GB \u00B7 empty 0 GB");
    EXPECT_EQ(bar.height(), 26);
    bar.resize(400, 26);
    QImage drawn(bar.size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    bar.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(drawn.pixelColor(40, 2).name().toStdString(), "#2563eb") << "the first part starts the bar";
    EXPECT_EQ(drawn.pixelColor(300, 2).name().toStdString(), "#7c3aed");
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0) << "the corners are rounded off";
}

} // namespace
} // namespace quorl
