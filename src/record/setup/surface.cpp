#include "record/setup/surface.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeSurface(const Surface &surface)
{
    return {
        {"name", SQLValue(surface.name)},
        {"kind", sql(surface.kind)},
        {"target", SQLValue(surface.target)},
        {"slots", SQLValue(surface.slots)},
        {"install_command", sqlText(surface.installCommand)},
        {"stop_command", sqlText(surface.stopCommand)},
        {"remote", sqlBool(surface.remote)},
        {"browser", sqlText(surface.browser)},
        {"browser_profile", sqlText(surface.browserProfile)},
    };
}

Surface decodeSurface(const Row &row)
{
    std::string name = row.text("name");
    const auto kind = row.requiredEnum<SurfaceKind>("kind");
    std::string target = row.text("target");
    const std::int64_t slots = row.integer("slots");
    auto installCommand = row.optionalText("install_command");
    auto stopCommand = row.optionalText("stop_command");
    const bool remote = row.boolean("remote");
    auto browser = row.optionalText("browser");
    auto browserProfile = row.optionalText("browser_profile");
    return row.stamped(Surface(std::move(name), kind, std::move(target), slots, std::move(installCommand),
                               std::move(stopCommand), remote, std::move(browser), std::move(browserProfile)));
}

void validateSurface(const Surface &surface)
{
    Check::notBlank(surface.name, "A surface's name");
    if (surface.slots < 1)
        throw QuorlError("A surface has at least one slot.");
    if (surface.browser)
        Check::notBlank(*surface.browser, "A surface's browser, when given,");
    if (surface.browserProfile) {
        Check::notBlank(*surface.browserProfile, "A surface's browser profile, when given,");
        if (!surface.browser)
            throw QuorlError("A browser profile needs its browser.");
    }
}

} // namespace

Surface::Surface(std::string name, SurfaceKind kind, std::string target, std::int64_t slots,
                 std::optional<std::string> installCommand, std::optional<std::string> stopCommand, bool remote,
                 std::optional<std::string> browser, std::optional<std::string> browserProfile)
    : name(std::move(name)),
      kind(kind),
      target(std::move(target)),
      slots(slots),
      installCommand(std::move(installCommand)),
      stopCommand(std::move(stopCommand)),
      remote(remote),
      browser(std::move(browser)),
      browserProfile(std::move(browserProfile))
{
}

const RecordSchema<Surface> Surface::schema{"surfaces", encodeSurface, decodeSurface, validateSurface};

} // namespace quorl
