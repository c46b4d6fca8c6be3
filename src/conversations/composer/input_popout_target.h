#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <functional>
#include <string>

namespace quorl {

class JSONValue;
class OrderedJSON;

// The decision window's value: one input of one project's record.
struct InputPopoutTarget {
    // The project folder's path.
    std::string project;
    QUuid input;

    bool operator==(const InputPopoutTarget &) const = default;

    // {"project": <path>, "input": <UUID>}.
    OrderedJSON encoded() const;
    // Throws DecodingError when either key is missing or unreadable.
    static InputPopoutTarget decoded(const JSONValue &value);
};

QString windowIdentity(const InputPopoutTarget &target);

// Opens the decision window for a target; the host of a prompt gives it.
using DecisionOpener = std::function<void(const InputPopoutTarget &target)>;

} // namespace quorl

Q_DECLARE_METATYPE(quorl::InputPopoutTarget)

template<>
struct std::hash<quorl::InputPopoutTarget> {
    std::size_t operator()(const quorl::InputPopoutTarget &target) const noexcept;
};
