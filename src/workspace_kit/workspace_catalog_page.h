#pragma once

namespace quorl {

struct WorkspaceSnapshot;

// A section page that draws from the window's catalog snapshot besides its
// session (the Coverage page takes the project's patterns and principles
// from it): the workspace hands it each snapshot it shows, the first one
// as soon as the page is made.
class WorkspaceCatalogPage {
public:
    virtual ~WorkspaceCatalogPage() = default;
    virtual void showCatalog(const WorkspaceSnapshot &snapshot) = 0;
};

} // namespace quorl
