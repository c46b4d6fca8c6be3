#include "lifecycle/models/input_kind_look.h"

#include "lifecycle/engine/decision/input_kind_words.h"
#include "widgets/style/lifecycle_style.h"

namespace quorl {

namespace {

// Light and dark 0xRRGGBB values, opaque.
constexpr ThemeColour adaptive(std::uint32_t light, std::uint32_t dark)
{
    return {0xff000000u | (light & 0xffffffu), 0xff000000u | (dark & 0xffffffu)};
}

} // namespace

QString symbol(InputKind kind)
{
    return QString::fromLatin1(inputKindSymbol(kind));
}

QString chipTitle(InputKind kind)
{
    return QString::fromLatin1(inputKindWord(kind));
}

ThemeColour tint(InputKind kind)
{
    switch (kind) {
    case InputKind::look:
        return adaptive(0xB45309, 0xF59E0B);
    case InputKind::direction:
        return adaptive(0x7C3AED, 0xA78BFA);
    case InputKind::answer:
        return adaptive(0x2563EB, 0x60A5FA);
    case InputKind::greenLight:
        return LifecycleStyle::success;
    case InputKind::investigate:
    case InputKind::signOff:
        return LifecycleStyle::mutedForeground;
    case InputKind::housekeeping:
        return LifecycleStyle::pm;
    }
    return LifecycleStyle::mutedForeground;
}

QString symbol(SetupPart part)
{
    return QString::fromLatin1(setupPartSymbol(part));
}

} // namespace quorl
