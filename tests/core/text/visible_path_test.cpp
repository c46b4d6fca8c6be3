#include "core/text/visible_path.h"

#include "support/control_character_paths.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

TEST(VisiblePathTest, ControlCharactersReadAsTheirPictures)
{
    for (const auto &each : controlCharacterPaths)
        EXPECT_EQ(visiblePath(QString::fromUtf8(each.path)).toStdString(), each.shown) << each.path;
}

} // namespace
} // namespace quorl::testing
