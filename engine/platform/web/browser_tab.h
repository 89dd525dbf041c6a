// Opening a web address in the browser: a new tab, without a way back to the game's page.
#pragma once

#include <string>

namespace curbside {

// False when the browser refused to open the tab (a pop-up blocker).
bool openInBrowserTab(const std::string& url);

}  // namespace curbside
