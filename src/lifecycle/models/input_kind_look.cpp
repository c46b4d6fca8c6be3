#include "lifecycle/models/input_kind_look.h"

#include "lifecycle/engine/decision/input_kind_words.h"

namespace quorl {

QString symbol(InputKind kind)
{
    return QString::fromLatin1(inputKindSymbol(kind));
}

QString chipTitle(InputKind kind)
{
    return QString::fromLatin1(inputKindWord(kind));
}

InputKindTone tone(InputKind kind)
{
    switch (kind) {
    case InputKind::look:
        return InputKindTone::amber;
    case InputKind::direction:
        return InputKindTone::violet;
    case InputKind::answer:
        return InputKindTone::blue;
    case InputKind::greenLight:
        return InputKindTone::success;
    case InputKind::investigate:
    case InputKind::signOff:
        return InputKindTone::muted;
    case InputKind::housekeeping:
        return InputKindTone::projectManager;
    }
    return InputKindTone::muted;
}

QString symbol(SetupPart part)
{
    return QString::fromLatin1(setupPartSymbol(part));
}

} // namespace quorl
