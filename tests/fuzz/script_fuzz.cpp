// libFuzzer target: script files as --script reads them. Any text is either accepted or refused
// with an error naming its line; none may throw, and none reaches a conversion out of range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace curbside;
  std::string error;
  const auto runner =
      ScriptRunner::parse(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!runner && error.rfind("script line ", 0) != 0) __builtin_trap();
  return 0;
}
