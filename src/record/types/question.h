#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/types/party.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// A question a role conversation asks, routed to whoever is to answer it.
// Asked, answered, reopened (keeping the answer being changed) and answered
// again are the states it passes through.
struct Question : StoreRecord {
    QUuid conversationID;
    std::string text;
    std::optional<std::string> context;
    QuestionRoute route;
    std::optional<QUuid> targetConversationID;
    Date askedAt;
    // The three answer fields are present together or not at all.
    std::optional<Date> answeredAt;
    std::optional<std::string> answer;
    std::optional<Party> answeredBy;
    std::optional<std::string> stance;
    // Kept only while a reopened question waits for its new answer.
    std::optional<std::string> previousAnswer;

    Question(const QUuid &conversationID, std::string text, std::optional<std::string> context, QuestionRoute route,
             std::optional<QUuid> targetConversationID, Date askedAt, std::optional<Date> answeredAt,
             std::optional<std::string> answer, std::optional<Party> answeredBy, std::optional<std::string> stance,
             std::optional<std::string> previousAnswer);

    // Soft deletion leaves an answered question answered.
    bool isAnswered() const { return answeredAt.has_value(); }

    bool operator==(const Question &) const = default;

    static const RecordSchema<Question> schema;
};

} // namespace quorl
