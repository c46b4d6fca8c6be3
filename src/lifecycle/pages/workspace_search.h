#pragma once

#include "app/conversations/runtime_list.h"
#include "app/workspace_catalog.h"
#include "lifecycle/pages/git/git_sheet.h"
#include "workspace_kit/workspace_catalog_page.h"

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

class QVBoxLayout;

namespace quorl {

class AppModel;
class Clock;
class DocumentOpener;
class TranscriptViewport;

// The reading sheet of one found document: its name, "Open file" and
// "Done" above its text, read in the page's one viewport, whose pictures
// come from the project folder.
class WorkspaceSearchSheet final : public GitSheet {
    Q_OBJECT

public:
    WorkspaceSearchSheet(const WorkspaceDocument &document, const std::optional<std::filesystem::path> &project,
                         TranscriptViewport &viewport, Clock &clock, DocumentOpener &documents,
                         std::function<void()> close);
};

// The project's search page: the pattern and principle documents that
// mention the text, then the conversations whose titles do, in their
// sources' order; a document opens in a reading sheet, a conversation in
// the Conversations section. Its query, switched-off kinds and reading
// place go with the page.
class WorkspaceSearch final : public QWidget, public WorkspaceCatalogPage {
    Q_OBJECT

public:
    static constexpr double searchWidth = 320;
    static constexpr QSize sheetSize{800, 640};
    static constexpr const char *hint = "Search this project's saved content and native conversation names.";
    // The kind labels, in the toolbar's order.
    static inline const std::vector<std::string> kinds{"Pattern", "Principle", "Conversation"};

    struct Results {
        std::vector<WorkspaceDocument> documents;
        RuntimeList conversations;
    };

    WorkspaceSearch(AppModel &model, DocumentOpener &documents, QWidget *parent = nullptr);
    ~WorkspaceSearch() override;

    // "Pattern" or "Principle".
    static std::string label(const WorkspaceDocument &document);
    // Documents first, then conversations; nothing for an empty query.
    static Results results(const std::vector<WorkspaceDocument> &documents, const RuntimeList &conversations,
                           const QString &query, const std::set<std::string> &excluded);

    void showCatalog(const WorkspaceSnapshot &snapshot) override;
    const QString &query() const { return m_query; }
    void setQuery(QString query);
    bool shows(const std::string &kind) const { return !m_excluded.contains(kind); }
    void setShown(const std::string &kind, bool shown);
    // Opens the reading sheet on the document.
    void read(const WorkspaceDocument &document);
    QDialog *sheet() const { return m_sheet; }
    TranscriptViewport &viewport() const { return *m_viewport; }

protected:
    // The page opens ready to be typed in.
    void showEvent(QShowEvent *event) override;

private:
    void redraw();

    QPointer<AppModel> m_model;
    DocumentOpener &m_documents;
    std::vector<WorkspaceDocument> m_catalog;
    QString m_query;
    std::set<std::string> m_excluded;
    TranscriptViewport *m_viewport;
    QVBoxLayout *m_list;
    QWidget *m_shown = nullptr;
    // What the list shows, so an announcement that changes none of it
    // leaves the list alone.
    std::vector<std::string> m_shownKeys;
    bool m_drawn = false;
    QPointer<QDialog> m_sheet;
};

} // namespace quorl
