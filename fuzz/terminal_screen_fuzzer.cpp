#include "workspace/views/terminal_input_player.h"

#include <cstdio>
#include <cstdlib>

// Plays each input on a terminal screen through its guard, as the corpus
// test replays the inputs kept: the sanitizers stop on a fault of the
// screen, the guard or libvterm's calls into the C library, and a cursor or
// scrolling region left off the grid stops it here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string unsound = quorl::playTerminalInput(data, size);
    if (unsound.empty())
        return 0;
    std::fprintf(stderr, "%s\n", unsound.c_str());
    std::abort();
}
