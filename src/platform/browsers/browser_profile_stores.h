#pragma once

#include "platform/browsers/browser_profile.h"

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace quorl {

// The profiles of a Chromium-family store, read from its "Local State"
// file: ordered as "profiles_order" lists their directories, the others
// after them by name. A store without the file has none; a file that
// cannot be read or does not list profiles throws.
std::vector<BrowserProfile> chromiumProfiles(const std::filesystem::path &store);

// The profiles of a Firefox-family store in the order of its
// "profiles.ini"; a store without the file has none.
std::vector<BrowserProfile> firefoxProfiles(const std::filesystem::path &store);

// Why a browser's profiles could not be read, as a phrase without a full
// stop; a store the system will not let us read names the browser.
std::string profileReadIssue(std::exception_ptr failure, const std::string &browserName);

} // namespace quorl
