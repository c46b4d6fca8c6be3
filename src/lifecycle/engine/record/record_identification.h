#pragma once

#include "record/vocabulary/vocabulary_requests.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

class StoreSession;

// Whether a text can be the start of a record id: 4 to 35 user-perceived
// characters, each a hexadecimal digit (full-width forms too) or "-", at
// least one of them a digit. A text of full length is never a prefix: it
// either is an id or is none.
bool isIDPrefix(std::string_view text);

// The text trimmed of white space and line breaks and lower-cased, the form
// in which a prefix is compared with an id's lower-case text.
std::string loweredIDText(std::string_view text);

using IDTest = std::function<bool(const QUuid &)>;
IDTest idEquals(const QUuid &id);
// The id's lower-case text begins with `lowered` (already lower-cased).
IDTest idStarts(std::string lowered);

// What a record id names, whatever kind the caller asked for, so a refusal
// can tell an agent which tool or kind it meant: the first live record
// whose id passes the test, the kinds tried in a fixed order (inputs,
// items, epics, phases, subtasks, shows, questions, tests, scopes,
// surfaces, findings, services, notes) and the oldest first within a kind.
// Releases are never named. The phrase starts lower case and has no full
// stop, to sit inside the caller's sentence.
std::optional<std::string> identify(StoreSession &session, const IDTest &test);

// The words of an input's kind in the texts agents read: "a look",
// "an Investigate" …
std::string_view inputKindPhrase(InputKind kind);
// The word for what an input of the kind is about: "show", "question" …
std::string_view inputSubjectWord(InputKind kind);

} // namespace quorl
