#include "record/vocabulary/vocabulary_requests.h"

namespace quorl {

QUORL_DEFINE_STORE_ENUM(InputKind, "look", "direction", "answer", "green_light", "investigate", "sign_off",
                        "housekeeping")
QUORL_DEFINE_STORE_ENUM(InputAboutKind, "show", "question", "epic", "item", "finding")
QUORL_DEFINE_STORE_ENUM(InputVerdict, "approved", "sent_back", "direction_right", "redirect", "answered",
                        "green_light", "investigate", "signed_off", "wont_do", "do_it", "dismiss")
QUORL_DEFINE_STORE_ENUM(QuestionRoute, "person", "coordinator", "project_manager")
QUORL_DEFINE_STORE_ENUM(OptionAboutKind, "show", "question")
QUORL_DEFINE_STORE_ENUM(NoteAboutKind, "item", "epic", "release")
QUORL_DEFINE_STORE_ENUM(FindingKind, "cleanup", "optimisation", "setup")
QUORL_DEFINE_STORE_ENUM(FindingStatus, "open", "proposed", "done", "dismissed")

InputAboutKind aboutKind(InputKind kind)
{
    switch (kind) {
    case InputKind::look:
    case InputKind::direction:
        return InputAboutKind::show;
    case InputKind::answer:
        return InputAboutKind::question;
    case InputKind::greenLight:
        return InputAboutKind::epic;
    case InputKind::investigate:
    case InputKind::signOff:
        return InputAboutKind::item;
    case InputKind::housekeeping:
        return InputAboutKind::finding;
    }
    return InputAboutKind::show;
}

const std::vector<InputVerdict> &verdicts(InputKind kind)
{
    using V = InputVerdict;
    static const std::vector<V> look{V::approved, V::sentBack};
    static const std::vector<V> direction{V::directionRight, V::redirect};
    static const std::vector<V> answer{V::answered};
    static const std::vector<V> greenLight{V::greenLight, V::sentBack};
    static const std::vector<V> investigate{V::investigate, V::wontDo};
    static const std::vector<V> signOff{V::signedOff, V::sentBack, V::wontDo};
    static const std::vector<V> housekeeping{V::doIt, V::dismiss};
    switch (kind) {
    case InputKind::look:
        return look;
    case InputKind::direction:
        return direction;
    case InputKind::answer:
        return answer;
    case InputKind::greenLight:
        return greenLight;
    case InputKind::investigate:
        return investigate;
    case InputKind::signOff:
        return signOff;
    case InputKind::housekeeping:
        return housekeeping;
    }
    return look;
}

} // namespace quorl
