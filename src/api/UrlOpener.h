// Opening a web address in the desktop's browser: the platform layer installs the
// opener that can do it; without one every attempt fails. The address may hold
// credentials: openers pass it on without logging it or putting it on a command line
// that other users can read.
#pragma once

#include <functional>
#include <string>

namespace Api {

// Returns true when the address was handed to a browser.
using UrlOpener = std::function<bool(const std::string& url)>;

// Replaces the opener (an empty one removes it). GUI thread.
void SetUrlOpener(UrlOpener opener);
// False without an opener or when it failed.
bool OpenUrl(const std::string& url);

// "%XX" for every byte but the unreserved ones (letters, digits, "-._~").
std::string PercentEncode(const std::string& text);

}  // namespace Api
