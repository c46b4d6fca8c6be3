#include "lifecycle/views/work/work_list.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "widgets/text/elided_label.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(WorkPaneHeaderTest, PutsTheNoteAndTrailingControlAtTheRightOfOneLine)
{
    auto *trailing = new QPushButton(QStringLiteral("Sign off"));
    WorkPaneHeader header(QStringLiteral("Coordinator"), QStringLiteral("working for 12 min"), trailing);
    header.resize(600, 100);
    header.show();
    EXPECT_EQ(header.height(), 43);
    ASSERT_TRUE(header.note());
    EXPECT_EQ(header.label()->x(), 14);
    EXPECT_LT(header.note()->geometry().right(), trailing->x());
    EXPECT_EQ(trailing->geometry().right(), 600 - 14 - 1);
    EXPECT_EQ(header.label()->shownText(), QStringLiteral("Coordinator"));

    // Without a note only the label and the trailing control stand; a long
    // label is cut to one line.
    WorkPaneHeader bare(QString(200, QLatin1Char('w')), std::nullopt, nullptr);
    bare.resize(300, 43);
    bare.show();
    EXPECT_EQ(bare.note(), nullptr);
    EXPECT_TRUE(bare.label()->shownText().endsWith(QChar(0x2026))) << bare.label()->shownText().toStdString();
    EXPECT_LE(bare.label()->geometry().right(), 300 - 14);
}

TEST(WorkListTest, KeepsItsCaptionAtTheTopOverAnyContent)
{
    for (QWidget *content : {static_cast<QWidget *>(new QWidget), static_cast<QWidget *>(new QLabel(QStringLiteral("row")))}) {
        WorkList list(QStringLiteral("12 stories"), content);
        list.resize(500, 400);
        list.show();
        EXPECT_EQ(list.caption()->pos(), QPoint(19, 14));
        EXPECT_EQ(content->x(), 19);
        EXPECT_EQ(content->y(), list.caption()->geometry().bottom() + 1 + 10);
        EXPECT_EQ(content->width(), list.viewport()->width() - 2 * 19);
    }
}

// A page that paints its own colour, which no palette role holds.
class RedPage final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
};

TEST(WorkListTest, StandsOnThePagesOwnBackground)
{
    RedPage page;
    page.resize(300, 200);
    auto *list = new WorkList(QStringLiteral("No stories"), new QWidget, &page);
    list->setGeometry(page.rect());
    page.show();
    EXPECT_EQ(page.grab().toImage().pixelColor(150, 150), QColor(Qt::red));
}

} // namespace
} // namespace quorl
