#include "record/setup/setup_part.h"

namespace quorl {

QUORL_DEFINE_STORE_ENUM(SetupPart, "readme", "patterns", "scopes", "tests", "surfaces", "environments", "scans",
                        "queue")

std::string_view title(SetupPart part)
{
    switch (part) {
    case SetupPart::readme:
        return "README";
    case SetupPart::patterns:
        return "Patterns and principles";
    case SetupPart::scopes:
        return "Scopes";
    case SetupPart::tests:
        return "Tests and gates";
    case SetupPart::surfaces:
        return "Surfaces";
    case SetupPart::environments:
        return "Environments";
    case SetupPart::scans:
        return "Scans";
    case SetupPart::queue:
        return "Queue";
    }
    return {};
}

std::string_view page(SetupPart part)
{
    switch (part) {
    case SetupPart::readme:
        return "readme";
    case SetupPart::patterns:
        return ".quorl \u00B7 docs";
    case SetupPart::tests:
        return "tests";
    case SetupPart::surfaces:
        return "surfaces";
    case SetupPart::environments:
        return "environments";
    case SetupPart::scopes:
    case SetupPart::scans:
    case SetupPart::queue:
        return "settings";
    }
    return {};
}

} // namespace quorl
