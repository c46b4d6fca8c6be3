#pragma once

#include "core/time/date.h"
#include "record/types/input.h"
#include "record/types/stage_segment.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorl {

class ProjectStore;
class RecordReadBeside;
class StoreSession;

// The one-line picture of a story, or of an item still being planned, that
// the surface and test views list.
struct LeanStory {
    // A planning item's one stage pill: its text and the state that
    // colours it.
    struct Label {
        std::string text;
        SegmentState state;
        bool operator==(const Label &) const = default;
    };
    using Bar = std::variant<std::vector<StageSegment>, Label>;

    QUuid id;
    QUuid subject;
    std::string title;
    std::optional<InputKind> input;
    std::optional<std::string> inputHelp;
    Bar bar;
    std::string time;
    std::string timeHelp;
    bool isStory = false;
    std::optional<QUuid> epicID;
    std::vector<std::string> warnings;

    bool operator==(const LeanStory &) const = default;
};

namespace LeanStories {

// Which input the row names: left out, the first open look, direction,
// answer or investigate input of the story; given, that one (an explicit
// absence names none).
using InputChoice = std::optional<std::optional<Input>>;

// Reads the row of a story or planning item from the record, one read
// after another; a failed read fails it with the store's error.
LeanStory read(StoreSession &session, const QUuid &subject, const std::optional<QUuid> &id, const InputChoice &input,
               Date now);
// One row asked of readAll.
struct Wanted {
    QUuid subject;
    std::optional<QUuid> id;
    InputChoice input;
};
// The rows read, in the order asked, each as read() gives it; a story
// asked for twice is read once, and the progress and warnings of all of
// them with a few statements for each few hundred stories. Given `beside`,
// which reads the state the session reads, those few hundreds are read on
// its connections and the session's at once.
std::vector<LeanStory> readAll(StoreSession &session, const std::vector<Wanted> &wanted, Date now,
                               RecordReadBeside *beside = nullptr);
// The same rows, read lighter, where every row asked names its input (an
// explicit absence included), as the rows of shows do: no row then looks
// at which inputs wait, only at what the bar draws from them.
std::vector<LeanStory> readNamed(StoreSession &session, const std::vector<Wanted> &wanted, Date now,
                                 RecordReadBeside *beside = nullptr);
// The same read as one job on the store's executor.
QCoro::Task<LeanStory> make(QUuid subject, std::optional<QUuid> id, InputChoice input,
                            std::shared_ptr<ProjectStore> store, Date now);

} // namespace LeanStories

} // namespace quorl
