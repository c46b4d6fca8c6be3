#pragma once

#include "conversations/views/transcript/transcript_text_view.h"

#include <filesystem>
#include <vector>

namespace quorl {

class AppShared;

// The link actions of a transcript in the application: web links through
// the browser routes, "Open With" from the browser catalogue, mail and
// file reveals through the desktop.
TranscriptLinkActions transcriptLinkActions(AppShared &shared, std::vector<std::filesystem::path> archiveRoots);

} // namespace quorl
