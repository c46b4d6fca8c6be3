#include "widgets/style/focus_ring.h"

#include "platform/theme/appearance.h"
#include "platform/theme/contrast.h"
#include "support/views/focus_ring_shown.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::paintsFocusRing;

class FocusRingTest : public ::testing::TestWithParam<ColourScheme> {
protected:
    void SetUp() override
    {
        window.setPalette(Appearance::palette(GetParam()));
        auto *column = new QVBoxLayout(&window);
        for (QWidget *control : std::initializer_list<QWidget *>{name, hidden, add, disabled, done, cancel})
            column->addWidget(control);
        hidden->hide();
        disabled->setEnabled(false);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    FocusRing focusRing;
    QWidget window;
    QLineEdit *name = new QLineEdit;
    QLineEdit *hidden = new QLineEdit;
    QPushButton *add = new QPushButton(QStringLiteral("Add"));
    QPushButton *disabled = new QPushButton(QStringLiteral("Retire"));
    QCheckBox *done = new QCheckBox(QStringLiteral("Done"));
    QPushButton *cancel = new QPushButton(QStringLiteral("Cancel"));
};

TEST_P(FocusRingTest, TabWalksTheShownControlsAndEachPaintsItsRing)
{
    name->setFocus(Qt::TabFocusReason);
    std::vector<QWidget *> walked{QApplication::focusWidget()};
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(walked, (std::vector<QWidget *>{name, add, done, cancel}));
    for (QWidget *control : walked) {
        control->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(focusRing.ringed(), control);
        EXPECT_TRUE(paintsFocusRing(*control)) << control->metaObject()->className();
        EXPECT_GE(contrastRatio(FocusRing::colourOn(*control), window.palette().color(QPalette::Window)),
                  FocusRing::minimumContrast);
    }
}

TEST_P(FocusRingTest, TheWindowsOwnColourGoesDarkerOrLighterUntilItHoldsThreeToOne)
{
    // A pale project colour, hardly visible on a light ground, and a deep
    // one on a dark ground.
    for (const QColor &own : {QColor(0xfde68a), QColor(0x1e3a8a), QColor(0x2563eb)}) {
        FocusRing::setWindowColour(window, own);
        add->setFocus(Qt::TabFocusReason);
        const QColor ring = FocusRing::colourOn(*add);
        EXPECT_GE(contrastRatio(ring, window.palette().color(QPalette::Window)), FocusRing::minimumContrast)
            << own.name().toStdString();
        EXPECT_NEAR(ring.hslHueF(), own.hslHueF(), 0.02) << own.name().toStdString();
        EXPECT_TRUE(paintsFocusRing(*add));
    }
}

TEST_P(FocusRingTest, AControlTheMouseFocusedShowsNoRingUntilTheKeyboardMoves)
{
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), done);
    EXPECT_EQ(focusRing.ringed(), nullptr);
    EXPECT_FALSE(paintsFocusRing(*done));
    QTest::keyClick(done, Qt::Key_Tab);
    EXPECT_EQ(focusRing.ringed(), cancel);
    EXPECT_TRUE(paintsFocusRing(*cancel));
}

// A card shown selected is outlined and filled in the project's colour,
// which the ring is too: a line of the ground inside the ring parts the
// focus from the face of what it rings, so a focused card and a selected
// one read apart.
TEST_P(FocusRingTest, ALineOfTheGroundPartsTheRingFromAFilledFace)
{
    const QColor own(0x2563eb);
    FocusRing::setWindowColour(window, own);
    auto *card = new QWidget(&window);
    card->setFocusPolicy(Qt::StrongFocus);
    QPalette face = card->palette();
    face.setColor(QPalette::Window, own.lighter(170));
    card->setPalette(face);
    card->setAutoFillBackground(true);
    window.layout()->addWidget(card);
    card->setMinimumSize(160, 60);
    card->show();
    card->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focusRing.ringed(), card);
    EXPECT_TRUE(paintsFocusRing(*card));
    const QImage shown = card->grab().toImage();
    const int ratio = int(shown.devicePixelRatio());
    const QColor inside = shown.pixelColor(QPoint(FocusRing::width * ratio, shown.height() / 2));
    const QColor ground = window.palette().color(QPalette::Window);
    EXPECT_LT(contrastRatio(inside, ground), 1.2) << inside.name().toStdString();
    EXPECT_GT(contrastRatio(inside, face.color(QPalette::Window)), 1.2) << inside.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, FocusRingTest, ::testing::Values(ColourScheme::light, ColourScheme::dark),
                         [](const auto &info) { return info.param == ColourScheme::light ? "light" : "dark"; });

} // namespace
} // namespace quorl
