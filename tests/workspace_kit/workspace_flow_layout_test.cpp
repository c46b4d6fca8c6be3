#include "workspace_kit/workspace_flow_layout.h"
#include "workspace_kit/workspace_notice.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

QWidget *fixedChild(QWidget *parent, int width, int height)
{
    auto *child = new QWidget(parent);
    child->setFixedSize(width, height);
    return child;
}

TEST(WorkspaceFlowLayoutTest, PlacesChildrenWhereTheArrangementSays)
{
    QWidget host;
    auto *layout = new WorkspaceFlowLayout(10, &host);
    EXPECT_EQ(layout->sizeHint(), QSize(0, 0));
    EXPECT_EQ(layout->heightForWidth(320), 0);
    QWidget *children[] = {fixedChild(&host, 100, 20), fixedChild(&host, 100, 30), fixedChild(&host, 100, 20)};
    for (QWidget *child : children)
        layout->addWidget(child);
    EXPECT_EQ(layout->heightForWidth(320), 30);
    EXPECT_EQ(layout->heightForWidth(319), 60);
    layout->setGeometry(QRect(5, 7, 319, 60));
    EXPECT_EQ(children[1]->geometry(), QRect(115, 7, 100, 30));
    EXPECT_EQ(children[2]->geometry(), QRect(5, 47, 100, 20));
    // Asked for its own size, it wraps at 600.
    EXPECT_EQ(layout->sizeHint(), QSize(320, 30));
}

TEST(WorkspaceFlowLayoutTest, NoticeWrapsALongSentenceInFull)
{
    const QString sentence = u"This conversation offers no slash commands yet; they appear once Claude "
                             u"has started in it and reported what it can do."_s;
    WorkspaceNotice notice(sentence);
    notice.resize(240, notice.heightForWidth(240));
    EXPECT_EQ(notice.text(), sentence);
    EXPECT_GT(notice.heightForWidth(240), notice.heightForWidth(2400));
}

} // namespace
} // namespace quorl
