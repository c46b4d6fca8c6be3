#pragma once

#include <QUuid>

#include <string>
#include <string_view>
#include <vector>

namespace quorl {

struct Epic;
struct Finding;
struct Input;
struct Item;
struct Note;
struct Option;
struct Phase;
struct ProjectTest;
struct Question;
struct Release;
struct Scope;
struct Service;
struct Show;
struct Subtask;
struct Surface;

// How records are named to agents in refusals: one line of at most 60
// user-perceived characters per record, quoted beside its whole id, so an
// agent can copy the id into its next call.

std::string label(const Item &item);
std::string label(const Epic &epic);
std::string label(const Phase &phase);
std::string label(const Subtask &subtask);
std::string label(const Show &show);
std::string label(const Question &question);
// An approved test by its name; any other with its status after a comma.
std::string label(const ProjectTest &test);
std::string label(const Scope &scope);
std::string label(const Surface &surface);
std::string label(const Finding &finding);
// A service that no longer runs says so after its name.
std::string label(const Service &service);
// No field of these serves as a name, so they are named by their id alone.
std::string label(const Release &release);
std::string label(const Input &input);
std::string label(const Note &note);
std::string label(const Option &option);

// The text made one line and cut to 60 user-perceived characters, the
// last of them "…" when anything was cut.
std::string labelText(std::string_view text);

struct LabelledID {
    std::string label;
    QUuid id;
};

template<typename T>
std::vector<LabelledID> labelled(const std::vector<T> &records)
{
    std::vector<LabelledID> entries;
    entries.reserve(records.size());
    for (const T &record : records)
        entries.push_back({label(record), record.id});
    return entries;
}

// " ‘label’ id, ‘label’ id": every entry, in the order given, after one
// space.
std::string candidates(const std::vector<LabelledID> &records);
// The newest twelve of records listed oldest first, newest first, under
// the capitalised plural of the noun; " The record has no <plural> yet."
// when there are none.
std::string listing(const std::vector<LabelledID> &records, std::string_view noun);

// "story" gives "stories", a noun ending in "s" takes "es", any other "s".
std::string plural(std::string_view noun);
// The noun after "an " when it begins with a lower-case vowel, else "a ".
std::string article(std::string_view noun);
// Every word's first letter upper-cased and the rest lower-cased; words
// are separated by spaces, tabs and line breaks, which stay as they are.
std::string capitalisedWords(std::string_view text);

} // namespace quorl
