#pragma once

#include "conversations/transcript/transcript_entry.h"
#include "governance/governance_item.h"

#include <QWidget>

#include <filesystem>
#include <vector>

class QLabel;
class QStackedLayout;

namespace quorl {

class Clock;
class SymbolView;
class LongTextLabel;
class ThemedLabel;
class TranscriptView;
class TranscriptViewport;
struct TranscriptLinkActions;

// One pattern or principle as a reader sees it: its name, summary and a
// line of facts over the markdown body rendered as a document, or an
// empty-state panel while the body has nothing in it. It reads no file:
// the caller hands it the document as last read and shows it again with
// a newer one. The viewport belongs to the caller, so scroll and
// selection outlive a redraw. Main thread.
class GovernanceReading final : public QWidget {
    Q_OBJECT

public:
    GovernanceReading(std::filesystem::path project, TranscriptViewport &viewport, const TranscriptLinkActions &links,
                      Clock &clock, QWidget *parent = nullptr);

    void showDocument(const GovernanceItem &item, const QString &empty, const QString &hint);

    // "Version N", the folder, each category's label and what it applies
    // to, joined by " · ".
    static QString details(const GovernanceItem &item);
    // The one document entry of the body.
    static TranscriptEntry entry(const GovernanceItem &item);
    // Images are read next to the document first, then from the project.
    static std::vector<std::filesystem::path> imageRoots(const std::filesystem::path &project,
                                                         const GovernanceItem &item);

    const QLabel &nameLabel() const;
    const QLabel &summaryLabel() const;
    const QLabel &detailsLabel() const;
    const QLabel &emptyTitle() const;
    const QLabel &emptyHint() const;
    const SymbolView &emptySymbol() const { return *m_emptySymbol; }
    TranscriptView &body() const { return *m_body; }
    bool showsBody() const;

private:
    std::filesystem::path m_project;
    LongTextLabel *m_name;
    LongTextLabel *m_summary;
    ThemedLabel *m_details;
    QStackedLayout *m_content;
    QWidget *m_empty;
    SymbolView *m_emptySymbol = nullptr;
    ThemedLabel *m_emptyTitle;
    ThemedLabel *m_emptyHint;
    TranscriptView *m_body;
    // What the body was last given, so a redraw with the same text keeps
    // the reader's place.
    std::optional<TranscriptEntry> m_shown;
};

} // namespace quorl
