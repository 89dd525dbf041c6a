// A private X server for tests that need a display: Xvfb on a free display number, started on
// first use and stopped when the test program ends; tests skip when it cannot start.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <string>

namespace curbside::testing {

class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // ":N"
  const std::string& name() const { return name_; }

  // The program's one display, with DISPLAY set to it and Mesa's software renderer chosen.
  static XvfbDisplay& shared();

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
};

}  // namespace curbside::testing

// Skips the test when no private display could be started.
#define CURBSIDE_REQUIRE_DISPLAY()                                                          \
  do {                                                                                      \
    if (!::curbside::testing::XvfbDisplay::shared().ok())                                   \
      GTEST_SKIP() << "no display: " << ::curbside::testing::XvfbDisplay::shared().error(); \
  } while (false)
