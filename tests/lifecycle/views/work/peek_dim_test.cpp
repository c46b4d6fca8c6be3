#include "lifecycle/views/work/work_peek.h"
#include "support/user_input.h"
#include "support/views/fixed_motion.h"
#include "widgets/peeks/lifecycle_peek_dim.h"
#include "widgets/peeks/lifecycle_peek_dimming.h"
#include "widgets/peeks/peek.h"

#include <QLabel>
#include <QVariantAnimation>

#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(LifecyclePeekDimTest, KeepsEachPeekOnceAndClosesTheTopmost)
{
    QWidget window;
    LifecyclePeekDim dim(&window);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    std::vector<std::string> closed;

    // A second show keeps the place and takes the new close action.
    dim.show(a, [&] { closed.push_back("a, first"); });
    dim.show(a, [&] { closed.push_back("a"); });
    EXPECT_EQ(dim.open(), std::vector<QUuid>{a});

    // Hiding an unknown id changes nothing.
    dim.hide(QUuid::createUuid());
    EXPECT_EQ(dim.open(), std::vector<QUuid>{a});

    // A then B: B closes first; after B goes, A does.
    dim.show(b, [&] { closed.push_back("b"); });
    dim.closeTop();
    EXPECT_EQ(closed, std::vector<std::string>{"b"});
    EXPECT_EQ(dim.open(), (std::vector<QUuid>{a, b})) << "closing leaves the unregistering to the peek";
    dim.hide(b);
    dim.closeTop();
    EXPECT_EQ(closed, (std::vector<std::string>{"b", "a"}));
    dim.hide(a);

    // An empty stack, or a top without a close action, does nothing.
    dim.closeTop();
    dim.show(b, nullptr);
    dim.closeTop();
    EXPECT_EQ(closed.size(), 2u);
}

TEST(LifecyclePeekDimTest, ViewsFindTheirWindowsDimAndNoneOutsideOne)
{
    QWidget window;
    auto *dim = new LifecyclePeekDim(&window);
    auto *page = new QWidget(new QWidget(&window));
    EXPECT_EQ(LifecyclePeekDim::of(page), dim);
    QWidget separate;
    EXPECT_EQ(LifecyclePeekDim::of(&separate), nullptr);
}

TEST(LifecyclePeekDimTest, AScrimIsRegisteredExactlyWhileItIsOnScreen)
{
    QWidget window;
    window.resize(400, 300);
    LifecyclePeekDim dim(&window);
    auto *scrim = new QWidget(&window);
    scrim->hide();
    int closes = 0;
    auto *dims = new DimsWindow(scrim, [&] { ++closes; });
    window.show();
    EXPECT_TRUE(dim.open().empty());
    scrim->show();
    EXPECT_EQ(dim.open(), std::vector<QUuid>{dims->id()});
    dim.closeTop();
    EXPECT_EQ(closes, 1);
    scrim->hide();
    EXPECT_TRUE(dim.open().empty());
    scrim->show();
    EXPECT_EQ(dim.open().size(), 1u);
    delete scrim;
    EXPECT_TRUE(dim.open().empty()) << "a scrim that goes takes its registration along";

    // Each scrim has an identity of its own.
    auto *one = new QWidget(&window);
    auto *other = new QWidget(&window);
    one->show();
    other->show();
    const QUuid first = (new DimsWindow(one, [] {}))->id();
    const QUuid second = (new DimsWindow(other, [] {}))->id();
    EXPECT_NE(first, second);
    EXPECT_EQ(dim.open(), (std::vector<QUuid>{first, second}));
}

TEST(LifecyclePeekDimmingTest, DimsWhilePeeksAreOpenAndAClickClosesTheTopmost)
{
    QWidget window;
    window.resize(600, 400);
    auto *dim = new LifecyclePeekDim(&window);
    auto *header = new QWidget(&window);
    header->setGeometry(0, 0, 600, 40);
    int headerClicks = 0;
    struct ClickCounter : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &headerClicks;
    header->installEventFilter(&counter);
    auto *dimming = new LifecyclePeekDimming(dim, &window);
    dimming->setGeometry(header->geometry());
    window.show();

    EXPECT_TRUE(dimming->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(dimming->opacity(), 0);

    std::vector<int> closed;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    dim->show(a, [&] { closed.push_back(1); });
    dim->show(b, [&] { closed.push_back(2); });
    dimming->fade().setCurrentTime(LifecyclePeekDimming::fadeMilliseconds);
    EXPECT_DOUBLE_EQ(dimming->opacity(), 0.5);
    EXPECT_FALSE(dimming->testAttribute(Qt::WA_TransparentForMouseEvents));
    testing::mouseClick(dimming, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(closed, std::vector<int>{2});
    dim->hide(b);
    testing::mouseClick(dimming, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(closed, (std::vector<int>{2, 1}));
    EXPECT_EQ(headerClicks, 0);

    dim->hide(a);
    EXPECT_TRUE(dimming->testAttribute(Qt::WA_TransparentForMouseEvents));
    dimming->fade().setCurrentTime(LifecyclePeekDimming::fadeMilliseconds);
    EXPECT_EQ(dimming->opacity(), 0);
}

TEST(WorkPeekTest, SizesTheCardFromItsArea)
{
    struct Case {
        QSizeF area;
        bool wide;
        QRectF card;
    };
    const Case cases[] = {
        {{1000, 700}, false, {30, 700 - 24 - 602, 940, 602}},
        {{1400, 1300}, false, {(1400 - 1190.4) / 2, 1300 - 24 - 1036.8, 1190.4, 1036.8}},
        {{1000, 700}, true, {24, 19.2, 952, 661.6}},
        {{30, 20}, true, {15, 10, 0, 0}},
    };
    for (const Case &c : cases) {
        const QRectF card = LifecycleParts::Peek::settledRect(c.area, c.wide);
        EXPECT_NEAR(card.left(), c.card.left(), 1e-9) << c.area.width() << " wide " << c.wide;
        EXPECT_NEAR(card.top(), c.card.top(), 1e-9) << c.area.width() << " wide " << c.wide;
        EXPECT_NEAR(card.width(), c.card.width(), 1e-9) << c.area.width() << " wide " << c.wide;
        EXPECT_NEAR(card.height(), c.card.height(), 1e-9) << c.area.width() << " wide " << c.wide;
    }
}

TEST(WorkPeekTest, ClosesOnTheScrimOrTheDimmedChromeButNotOnTheCard)
{
    testing::FixedMotion still(true);
    QWidget window;
    window.resize(1000, 760);
    auto *dim = new LifecyclePeekDim(&window);
    auto *page = new QWidget(&window);
    page->setGeometry(0, 30, 1000, 700);
    auto *dimming = new LifecyclePeekDimming(dim, &window);
    dimming->setGeometry(0, 0, 1000, 30);
    int closes = 0;
    WorkPeek *peek = nullptr;
    peek = new WorkPeek(page, false, [&] {
        ++closes;
        peek->setCard(nullptr);
    }, &still);
    window.show();
    EXPECT_TRUE(dim->open().empty());

    auto *card = new QLabel(QStringLiteral("Checkout"));
    peek->setCard(card);
    EXPECT_EQ(peek->card(), card);
    EXPECT_EQ(dim->open().size(), 1u);
    EXPECT_EQ(peek->peek().popout()->geometry(), QRect(30, 700 - 24 - 602, 940, 602));
    testing::mouseClick(&peek->peek(), Qt::LeftButton, {}, QPoint(500, 400));
    EXPECT_EQ(closes, 0) << "a click on the card keeps it";
    testing::mouseClick(&peek->peek(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(peek->card(), nullptr);
    EXPECT_TRUE(dim->open().empty());

    peek->setCard(new QLabel(QStringLiteral("Search")));
    ASSERT_EQ(dim->open().size(), 1u);
    testing::mouseClick(dimming, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(dim->open().empty());

    // Closed by the page itself, it does not call back.
    peek->setCard(new QLabel(QStringLiteral("Again")));
    peek->setCard(nullptr);
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(dim->open().empty());
}

} // namespace
} // namespace quorl
