/*
 * Loads libcurl at run time and fills a table of its functions, which callers then use through
 * pointers. The first call to open() does all the work under a once flag, and its outcome, table
 * or error text, stays in a static that later calls read. A failure therefore lasts as long as a
 * success: the load is not tried again in the same process.
 */
#include "engine/net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace curbside {
namespace {

struct Opened {
  CurlLibrary api;
  std::string error;
  bool ok = false;
};

// Function is deduced from the field passed as out, so the symbol is cast to the type that field
// declares. dlsym looks up by name alone, so the declaration must match the library's.
template <typename Function>
bool bind(void* handle, const char* name, Function& out, std::string& error) {
  void* symbol = dlsym(handle, name);
  if (!symbol) {
    error = std::string("libcurl has no ") + name;
    return false;
  }
  out = reinterpret_cast<Function>(symbol);
  return true;
}

Opened openOnce() {
  Opened o;
  // Kept open for the life of the process: transfers may run until the engine goes.
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    o.error = std::string("libcurl cannot be loaded: ") + (why ? why : "unknown reason");
    return o;
  }
  CurlLibrary& c = o.api;
  std::string& e = o.error;
  // The chain stops at the first missing name, so the error text names that one and the later
  // fields stay null.
  o.ok = bind(handle, "curl_global_init", c.global_init, e) &&
         bind(handle, "curl_easy_init", c.easy_init, e) &&
         bind(handle, "curl_easy_setopt", c.easy_setopt, e) &&
         bind(handle, "curl_easy_getinfo", c.easy_getinfo, e) &&
         bind(handle, "curl_easy_strerror", c.easy_strerror, e) &&
         bind(handle, "curl_easy_cleanup", c.easy_cleanup, e) &&
         bind(handle, "curl_multi_init", c.multi_init, e) &&
         bind(handle, "curl_multi_add_handle", c.multi_add_handle, e) &&
         bind(handle, "curl_multi_remove_handle", c.multi_remove_handle, e) &&
         bind(handle, "curl_multi_perform", c.multi_perform, e) &&
         bind(handle, "curl_multi_info_read", c.multi_info_read, e) &&
         bind(handle, "curl_multi_poll", c.multi_poll, e) &&
         bind(handle, "curl_multi_wakeup", c.multi_wakeup, e) &&
         bind(handle, "curl_multi_strerror", c.multi_strerror, e) &&
         bind(handle, "curl_multi_cleanup", c.multi_cleanup, e);
  if (o.ok && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    o.ok = false;
    o.error = "libcurl could not be initialised";
  }
  return o;
}

}  // namespace

const CurlLibrary* CurlLibrary::open(std::string& error) {
  static std::once_flag once;
  static Opened opened;
  std::call_once(once, [] { opened = openOnce(); });
  if (!opened.ok) {
    error = opened.error;
    return nullptr;
  }
  return &opened.api;
}

}  // namespace curbside
