#pragma once

#include <QObject>
#include <QPointer>

#include <map>
#include <string>

namespace quorl {

class TranscriptView;

// What a pane keeps of its transcript across updates and surfaces: which
// disclosures and activity groups are open, whether a search runs, and
// whether the latest text is out of sight. Main thread only.
class TranscriptViewport final : public QObject {
    Q_OBJECT

public:
    explicit TranscriptViewport(QObject *parent = nullptr);

    // Explicit open (true) or closed (false) states by entry id.
    std::map<std::string, bool> expandedActivity;
    // Hidden activity is shown and entries without a state count as open.
    bool searching = false;
    bool followsTail = true;
    // The view that shows the viewport now.
    QPointer<TranscriptView> surface;

    bool isExpanded(const std::string &id) const;

    bool canJumpToLatest() const { return m_canJumpToLatest; }
    void setCanJumpToLatest(bool can);

    // Shows hidden activity and opens the find bar over the text.
    void find();
    // Selects the end of the text, scrolls there and follows it again.
    void jumpToLatest();
    // After the history was replaced: no opened groups, no selection and
    // no remembered scroll place; following the tail stays as it was.
    void forgetPlace();

Q_SIGNALS:
    void canJumpToLatestChanged(bool can);

private:
    bool m_canJumpToLatest = false;
};

} // namespace quorl
