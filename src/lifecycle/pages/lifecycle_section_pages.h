#pragma once

#include "workspace_kit/workspace_page_maker.h"

namespace quorl {

class DocumentOpener;

// The workspace pages the lifecycle pages draw, for a project window's
// sections: the Services page for `processes`, the Git page for `git` and
// the Coverage page for `coverage`.
// `documents` opens the files the pages offer and must outlive every
// window.
WorkspacePageMaker lifecycleSectionPages(DocumentOpener &documents);

} // namespace quorl
