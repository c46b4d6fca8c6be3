#pragma once

#include <optional>
#include <string>

namespace quorl {

struct Show;
struct Surface;

// Where the person looks at a show: the address to open, the device it is
// installed on, and the browser the surface asks for.
struct ShowPlace {
    std::optional<std::string> address;
    std::optional<std::string> device;
    std::optional<std::string> browser;
    std::optional<std::string> browserProfile;

    bool operator==(const ShowPlace &) const = default;

    // A phone or simulator surface names its device; the others open the
    // show's address, or the surface's own target when the show has none.
    static ShowPlace of(const Show &show, const Surface &surface);
};

} // namespace quorl
