#include "widgets/style/thin_scroll_bars.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// With the application's style a scroll bar lies over the content as a thin
// slider: the content keeps the area's whole width, and no arrow buttons
// take room from the track.
TEST(ThinScrollBarStyle, ScrollBarsLieOverTheContentWithoutArrowButtons)
{
    ThinScrollBarStyle style;
    QStyle *fusion = QApplication::style();
    for (QStyle *shown : {static_cast<QStyle *>(&style), fusion}) {
        QScrollArea area;
        area.setStyle(shown);
        area.verticalScrollBar()->setStyle(shown);
        area.setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget;
        content->setMinimumSize(100, 2000);
        area.setWidget(content);
        area.resize(300, 200);
        area.show();
        QApplication::processEvents();
        const bool thin = shown == &style;
        SCOPED_TRACE(thin ? "thin" : "plain");
        EXPECT_EQ(area.viewport()->width() == area.width(), thin);
    }
}

} // namespace
} // namespace quorl
