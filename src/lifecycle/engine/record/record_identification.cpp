#include "lifecycle/engine/record/record_identification.h"

#include "lifecycle/engine/record/record_labels.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/service.h"
#include "record/setup/surface.h"
#include "record/sql_value.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/types/phase.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/types/subtask.h"
#include "record/vocabulary/text_trimming.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace quorl {
namespace {

constexpr qsizetype shortestPrefix = 4;
constexpr qsizetype longestPrefix = 35;

bool isHexDigit(char32_t c)
{
    const auto within = [c](char32_t low, char32_t high) { return c >= low && c <= high; };
    // The full-width digits and letters sit at U+FF10, U+FF21 and U+FF41.
    return within(U'0', U'9') || within(U'a', U'f') || within(U'A', U'F') || within(0xFF10, 0xFF19)
        || within(0xFF21, 0xFF26) || within(0xFF41, 0xFF46);
}

// The single code point of a user-perceived character, or none when it is
// made of several (a digit with a combining mark is no digit).
std::optional<char32_t> soleCodePoint(const QString &character)
{
    const std::u32string points = character.toStdU32String();
    if (points.size() != 1)
        return std::nullopt;
    return points.front();
}

template<typename T>
std::optional<T> firstPassing(StoreSession &session, const IDTest &test)
{
    for (T &record : session.list<T>())
        if (test(record.id))
            return std::move(record);
    return std::nullopt;
}

std::string named(std::string_view noun, const std::string &label, const QUuid &id)
{
    return "the " + std::string(noun) + " \u2018" + label + "\u2019 (" + storedUUID(id) + ")";
}

template<typename T>
bool identified(StoreSession &session, const IDTest &test, std::string_view noun, std::optional<std::string> &phrase)
{
    if (std::optional<T> found = firstPassing<T>(session, test))
        phrase = named(noun, label(*found), found->id);
    return phrase.has_value();
}

} // namespace

bool isIDPrefix(std::string_view text)
{
    const QString whole = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    qsizetype count = 0;
    bool digit = false;
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        if (++count > longestPrefix)
            return false;
        const std::optional<char32_t> point = soleCodePoint(whole.sliced(start, end - start));
        start = end;
        if (point && isHexDigit(*point)) {
            digit = true;
            continue;
        }
        if (point != U'-')
            return false;
    }
    return count >= shortestPrefix && digit;
}

std::string loweredIDText(std::string_view text)
{
    return QString::fromStdString(trimmedOfWhitespaceAndLineBreaks(text)).toLower().toStdString();
}

IDTest idEquals(const QUuid &id)
{
    return [id](const QUuid &candidate) { return candidate == id; };
}

IDTest idStarts(std::string lowered)
{
    return [lowered = std::move(lowered)](const QUuid &candidate) {
        return storedUUID(candidate).starts_with(lowered);
    };
}

std::optional<std::string> identify(StoreSession &session, const IDTest &test)
{
    if (std::optional<Input> input = firstPassing<Input>(session, test)) {
        const std::string subject(inputSubjectWord(input->kind));
        return "the person\u2019s input (" + std::string(inputKindPhrase(input->kind)) + ") " + storedUUID(input->id)
            + ", which is about the " + subject + " " + storedUUID(input->aboutID) + ": give that id, with kind "
            + subject;
    }
    if (std::optional<Item> item = firstPassing<Item>(session, test))
        return named(item->isStory() ? "story" : "item", label(*item), item->id);
    std::optional<std::string> phrase;
    if (identified<Epic>(session, test, "epic", phrase) || identified<Phase>(session, test, "phase", phrase)
        || identified<Subtask>(session, test, "subtask", phrase) || identified<Show>(session, test, "show", phrase)
        || identified<Question>(session, test, "question", phrase)
        || identified<ProjectTest>(session, test, "test", phrase) || identified<Scope>(session, test, "scope", phrase)
        || identified<Surface>(session, test, "surface", phrase)
        || identified<Finding>(session, test, "finding", phrase)
        || identified<Service>(session, test, "service", phrase))
        return phrase;
    if (std::optional<Note> note = firstPassing<Note>(session, test))
        return "a note " + storedUUID(note->id) + ", which is about the " + std::string(rawValue(note->aboutKind)) + " "
            + storedUUID(note->aboutID);
    return std::nullopt;
}

std::string_view inputKindPhrase(InputKind kind)
{
    switch (kind) {
    case InputKind::look:
        return "a look";
    case InputKind::direction:
        return "a direction";
    case InputKind::answer:
        return "an answer";
    case InputKind::greenLight:
        return "a plan's sign-off";
    case InputKind::investigate:
        return "an Investigate";
    case InputKind::signOff:
        return "a sign-off";
    case InputKind::housekeeping:
        return "a housekeeping decision";
    }
    return {};
}

std::string_view inputSubjectWord(InputKind kind)
{
    return rawValue(aboutKind(kind));
}

} // namespace quorl
