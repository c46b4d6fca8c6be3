#include "support/test_paths.h"
#include "workspace/views/terminal_input_player.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quorl {
namespace {

// The inputs the terminal's fuzz target keeps, the faults it found among
// them, played through the same entry the fuzz target plays its inputs
// through: none may stop the sanitizers or leave the cursor or the
// scrolling region off the grid.
TEST(TerminalCorpusTest, PlaysEveryKeptInputSoundly)
{
    const QDir corpus(QString::fromStdString(testing::testSourcePath("workspace/views/terminal_corpus")));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        EXPECT_EQ(playTerminalInput(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size())),
                  "");
    }
}

} // namespace
} // namespace quorl
