// Opens web addresses in the system browser, or records them in headless and test runs.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curbside {

// Only http and https addresses are opened. The browser is reached through `xdg-open`, found on
// PATH and started with the address as its single argument, never through a shell; in the
// browser build, accepted addresses open in a new tab that cannot reach the game's page. A refused
// address writes one warning, `Refused to open address "<address>": <reason>`, with control
// bytes in the address written as \xNN, and starts nothing.
class UrlOpener {
 public:
  enum class Mode {
    launch,  // start xdg-open
    record,  // keep accepted addresses in recorded() and start nothing
  };

  explicit UrlOpener(Mode mode = Mode::launch);
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // True when the address was accepted and handed on (recorded, or xdg-open started). False when
  // it was refused, or xdg-open could not be started (logged as an error).
  bool open(std::string_view url);

  Mode mode() const { return mode_; }
  void setMode(Mode mode) { mode_ = mode; }
  const std::vector<std::string>& recorded() const { return recorded_; }

  // Waits until every xdg-open started so far has exited and been reaped; true if they all did
  // within the timeout. Each child is reaped in the background anyway, so none is left a zombie.
  bool waitForLaunched(std::chrono::milliseconds timeout);

  // Why an address is refused, or nothing when it may be opened.
  static std::optional<std::string> refusalReason(std::string_view url);

 private:
  struct Children;

  Mode mode_;
  std::vector<std::string> recorded_;
  std::shared_ptr<Children> children_;
};

}  // namespace curbside
