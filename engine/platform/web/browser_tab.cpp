// The browser's address opener: window.open with noopener, so the new page cannot reach ours.
#include "engine/platform/web/browser_tab.h"

#include <emscripten/emscripten.h>

#include "engine/core/log.h"

namespace curbside {
namespace {

// clang-format off
EM_JS(int, curbside_open_tab, (const char* address), {
  // With noopener the browser hands back no window even when it opened one: only a throw
  // counts as failure.
  try {
    window.open(UTF8ToString(address), '_blank', 'noopener,noreferrer');
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

}  // namespace

bool openInBrowserTab(const std::string& url) {
  if (curbside_open_tab(url.c_str())) return true;
  Log::error("Could not open a browser tab for the address");
  return false;
}

}  // namespace curbside
