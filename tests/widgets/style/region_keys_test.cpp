#include "widgets/style/region_keys.h"

#include "support/user_input.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A window of five regions in reading order: a header of two buttons, a
// page of one, a hidden panel, a strip that holds only a label, and a bar
// of one button.
class RegionKeysTest : public ::testing::Test {
public:
    void SetUp() override
    {
        auto *column = new QVBoxLayout(window.get());
        for (QWidget *region : {header, page, panel, strip, bar})
            column->addWidget(region);
        button(header, "Home");
        button(header, "Search");
        button(page, "New story");
        button(panel, "Hidden");
        new QVBoxLayout(strip);
        strip->layout()->addWidget(new QLabel(QStringLiteral("No controls")));
        button(bar, "Settings");
        new RegionKeys(*window, [this] { return std::vector<QWidget *>{header, page, panel, strip, bar}; });
        window->show();
        panel->hide();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(testing::waitForWindowActive(window.get()));
    }

    static void button(QWidget *region, const char *title)
    {
        if (!region->layout())
            new QVBoxLayout(region);
        auto *button = new QPushButton(QString::fromLatin1(title));
        button->setObjectName(QString::fromLatin1(title));
        region->layout()->addWidget(button);
    }

    static std::string focused()
    {
        const QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName().toStdString() : std::string("nothing");
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget *header = new QWidget(window.get());
    QWidget *page = new QWidget(window.get());
    QWidget *panel = new QWidget(window.get());
    QWidget *strip = new QWidget(window.get());
    QWidget *bar = new QWidget(window.get());
};

TEST_F(RegionKeysTest, F6AndShiftF6GoRoundTheRegionsShownThatHoldAControl)
{
    window->findChild<QPushButton *>(QStringLiteral("Search"))->setFocus(Qt::TabFocusReason);
    struct Press {
        Qt::KeyboardModifiers modifiers;
        const char *lands;
    };
    // From the header's second control: on to the page's first, over the
    // hidden panel and the strip without controls, round to the start, and
    // back again.
    for (const Press &press : {Press{Qt::NoModifier, "New story"}, Press{Qt::NoModifier, "Settings"},
                               Press{Qt::NoModifier, "Home"}, Press{Qt::ShiftModifier, "Settings"},
                               Press{Qt::ShiftModifier, "New story"}, Press{Qt::ShiftModifier, "Home"}}) {
        testing::keyClick(QApplication::focusWidget(), Qt::Key_F6, press.modifiers);
        EXPECT_EQ(focused(), press.lands);
    }
}

TEST_F(RegionKeysTest, ARegionShownAgainIsReachedAgain)
{
    window->findChild<QPushButton *>(QStringLiteral("New story"))->setFocus(Qt::MouseFocusReason);
    panel->show();
    testing::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(focused(), "Hidden");
}

} // namespace
} // namespace quorl
