#include "lifecycle/engine/decision/input_kind_words.h"

namespace quorl {

const char *inputKindWord(InputKind kind)
{
    switch (kind) {
    case InputKind::look:
        return "Look";
    case InputKind::direction:
        return "Direction";
    case InputKind::answer:
        return "Answer";
    case InputKind::greenLight:
    case InputKind::signOff:
        return "Sign off";
    case InputKind::investigate:
        return "Investigate";
    case InputKind::housekeeping:
        return "Set up";
    }
    return "";
}

const char *inputKindSymbol(InputKind kind)
{
    switch (kind) {
    case InputKind::look:
        return "eye";
    case InputKind::direction:
        return "safari";
    case InputKind::answer:
        return "bubble.left";
    case InputKind::greenLight:
        return "hand.raised";
    case InputKind::investigate:
        return "magnifyingglass";
    case InputKind::signOff:
        return "signature";
    case InputKind::housekeeping:
        return "person.badge.gearshape";
    }
    return "";
}

const char *setupPartSymbol(SetupPart part)
{
    switch (part) {
    case SetupPart::readme:
        return "doc.richtext";
    case SetupPart::patterns:
        return "doc.text";
    case SetupPart::scopes:
        return "square.grid.2x2";
    case SetupPart::tests:
        return "checkmark.shield";
    case SetupPart::surfaces:
        return "macbook.and.iphone";
    case SetupPart::environments:
        return "server.rack";
    case SetupPart::scans:
        return "magnifyingglass";
    case SetupPart::queue:
        return "moon";
    }
    return "";
}

const char *surfaceSymbol(SurfaceKind kind)
{
    switch (kind) {
    case SurfaceKind::phone:
    case SurfaceKind::simulator:
        return "iphone";
    case SurfaceKind::browser:
        return "display";
    case SurfaceKind::design:
        return "paintpalette";
    case SurfaceKind::debug:
        return "ladybug";
    }
    return "display";
}

} // namespace quorl
