#pragma once

#include "lifecycle/engine/decision/input_detail.h"

#include <QObject>
#include <QUuid>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The person's unsent answers on the items' question cards, shared by every
// item window of every project and kept in memory until the application
// quits, so that they outlive a closed window and every reload. Keyed by
// the question's open input, or by the question itself when it has none;
// input ids are unique across projects. Main thread only.
class QuestionDrafts final : public QObject {
    Q_OBJECT
public:
    // One drafted answer: the chosen option and the words exactly as typed.
    struct Draft {
        std::optional<QUuid> option;
        std::string text;
        bool operator==(const Draft &) const = default;
    };

    static QuestionDrafts &shared();

    // The words sent as the answer: "label. text", the label or the text
    // alone, or nothing when neither is there. An option that names no
    // offered choice counts as none.
    static std::optional<std::string> words(const std::optional<Draft> &draft,
                                            const std::vector<InputDetail::Choice> &options);

    const std::map<QUuid, Draft> &drafts() const { return m_drafts; }
    std::optional<Draft> draft(const QUuid &key) const;
    // Each makes the draft (no option, no text) when there is none yet, and
    // keeps it when it becomes empty: only `remove` ends a draft.
    void setOption(const QUuid &key, std::optional<QUuid> option);
    void setText(const QUuid &key, std::string text);
    void remove(const QUuid &key);

Q_SIGNALS:
    void draftsChanged();

private:
    std::map<QUuid, Draft> m_drafts;
};

} // namespace quorl
