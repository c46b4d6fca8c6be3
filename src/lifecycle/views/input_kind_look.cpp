#include "lifecycle/views/input_kind_look.h"

#include "lifecycle/views/lifecycle_style.h"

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
    switch (kind) {
    case InputKind::look:
        return QStringLiteral("eye");
    case InputKind::direction:
        return QStringLiteral("safari");
    case InputKind::answer:
        return QStringLiteral("bubble.left");
    case InputKind::greenLight:
        return QStringLiteral("hand.raised");
    case InputKind::investigate:
        return QStringLiteral("magnifyingglass");
    case InputKind::signOff:
        return QStringLiteral("signature");
    case InputKind::housekeeping:
        return QStringLiteral("person.badge.gearshape");
    }
    return {};
}

QString chipTitle(InputKind kind)
{
    switch (kind) {
    case InputKind::look:
        return QStringLiteral("Look");
    case InputKind::direction:
        return QStringLiteral("Direction");
    case InputKind::answer:
        return QStringLiteral("Answer");
    case InputKind::greenLight:
    case InputKind::signOff:
        return QStringLiteral("Sign off");
    case InputKind::investigate:
        return QStringLiteral("Investigate");
    case InputKind::housekeeping:
        return QStringLiteral("Set up");
    }
    return {};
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
    switch (part) {
    case SetupPart::readme:
        return QStringLiteral("doc.richtext");
    case SetupPart::patterns:
        return QStringLiteral("doc.text");
    case SetupPart::scopes:
        return QStringLiteral("square.grid.2x2");
    case SetupPart::tests:
        return QStringLiteral("checkmark.shield");
    case SetupPart::surfaces:
        return QStringLiteral("macbook.and.iphone");
    case SetupPart::environments:
        return QStringLiteral("server.rack");
    case SetupPart::scans:
        return QStringLiteral("magnifyingglass");
    case SetupPart::queue:
        return QStringLiteral("moon");
    }
    return {};
}

} // namespace quorl
