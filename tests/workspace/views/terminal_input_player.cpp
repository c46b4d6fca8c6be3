#include "workspace/views/terminal_input_player.h"

#include "workspace/views/terminal_screen.h"
#include "workspace/views/terminal_soundness.h"

#include <algorithm>

namespace quorl {

std::string playTerminalInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray answers;
    TerminalScreen::Reports reports;
    reports.output = [&answers](const QByteArray &bytes) { answers += bytes; };
    TerminalScreen screen(10, 40, Qt::white, Qt::black, std::move(reports));
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t step = data[at++];
        if (step < 0xc0) {
            const std::size_t length = std::min<std::size_t>(std::size_t(step) + 1, size - at);
            screen.feed(QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(length)));
            at += length;
        } else {
            const int columns = at < size ? data[at++] + 2 : 40;
            screen.resize((step & 0x3f) + 1, columns);
        }
        if (std::string unsound = unsoundCursor(screen); !unsound.empty())
            return unsound;
    }
    return unsoundScreen(screen, answers);
}

} // namespace quorl
