// UrlOpener: address checks, then xdg-open through posix_spawnp with a background reaper.
#include "engine/platform/url_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/browser_tab.h"
#endif

// Checks a web address and hands it to the system browser, or keeps it in a list in record mode.
// open runs refusalReason first, and an address that passes goes to xdg-open as a child process,
// or to a new tab in the browser build. After a successful spawn, a detached thread waits for the
// child and lowers the count in Children. That count, guarded by its mutex, is what
// waitForLaunched watches.
extern char** environ;

namespace curbside {
namespace {

// The refusal text in refusalReason spells this number out, so change both together.
constexpr std::size_t kMaxUrlLength = 8192;

bool isControl(char c) {
  // Plain char may be signed: a UTF-8 byte such as 0xC3 would then be negative and compare below
  // 0x20. The cast keeps non-ASCII text from counting as control characters.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isSchemeChar(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // Digits and punctuation count from the second character on, so "h2" has the form of a scheme
  // and "2h" does not.
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// For the log: control bytes as \xNN and backslashes doubled, so the line reads unambiguously.
std::string escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // The cut counts input bytes, before escaping. A newline, 0x0A, becomes the four characters
  // \x0a, so 200 control bytes make 800 characters of log.
  for (const char c : text.substr(0, 200)) {
    const auto byte = static_cast<unsigned char>(c);
    if (isControl(c)) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  if (text.size() > 200) out += "...";
  return out;
}

// Ties the spawn settings to a scope, so open releases them on the failed-spawn return as well as
// on success.
struct SpawnActions {
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
  posix_spawn_file_actions_t actions;
};

struct SpawnAttributes {
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  posix_spawnattr_t attributes;
};

}  // namespace

struct UrlOpener::Children {
  std::mutex mutex;
  std::condition_variable changed;
  // Children started and not yet reaped; read and written under the mutex.
  int running = 0;

  void reaped() {
    {
      std::lock_guard lock(mutex);
      --running;
    }
    changed.notify_all();
  }
};

UrlOpener::UrlOpener(Mode mode) : mode_(mode), children_(std::make_shared<Children>()) {}

// Children still running are left to their reaper threads, which share ownership of the count.
UrlOpener::~UrlOpener() = default;

std::optional<std::string> UrlOpener::refusalReason(std::string_view url) {
  if (url.empty()) return "address is empty";
  if (url.size() > kMaxUrlLength) return "address is longer than 8192 bytes";
  // xdg-open and the browser would read a leading '-' as an option.
  if (url.front() == '-') return "address starts with '-'";
  if (std::any_of(url.begin(), url.end(), isControl)) return "address holds control characters";

  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "address has no scheme";
  for (std::size_t i = 0; i < colon; ++i) {
    if (!isSchemeChar(url[i], i == 0)) return "address has no scheme";
  }
  const std::string scheme = lowerAscii(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") {
    return "scheme \"" + scheme + "\" is not http or https";
  }
  // The colon was found inside the text, so colon + 1 is at most its length and substr cannot
  // throw; "http:" gives an empty piece and is refused.
  if (url.substr(colon + 1, 2) != "//") return "address has no host";
  // The host is what is left of the authority without its user part and port: "https:///",
  // "https://user@/" and "https://:443" name none.
  std::string_view authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  // Outside brackets the first colon starts the port, so ":443" leaves nothing. A bracketed IPv6
  // host has colons of its own and is cut at its ']': "[::1]:443" leaves "::1".
  if (!authority.empty() && authority.front() != '[') {
    authority = authority.substr(0, authority.find(':'));
  } else if (authority.size() >= 2 && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    authority =
        close == std::string_view::npos ? std::string_view() : authority.substr(1, close - 1);
  }
  if (authority.empty()) return "address has no host";
  return std::nullopt;
}

bool UrlOpener::open(std::string_view url) {
  if (auto reason = refusalReason(url)) {
    Log::warning("Refused to open address \"" + escaped(url) + "\": " + *reason);
    Trace::emit("url_open", {{"address", escaped(url)}, {"opened", false}});
    return false;
  }
  // An owned copy, because a string_view need not end in a zero byte and argv needs writable,
  // zero-terminated text.
  std::string address(url);
  Trace::emit("url_open", {{"address", address}, {"opened", true}});
  if (mode_ == Mode::record) {
    recorded_.push_back(std::move(address));
    return true;
  }
#ifdef __EMSCRIPTEN__
  return openInBrowserTab(address);
#else

  SpawnActions actions;
  posix_spawn_file_actions_addopen(&actions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // The browser has no business with our sockets or the save database.
  posix_spawn_file_actions_addclosefrom_np(&actions.actions, STDERR_FILENO + 1);
#endif
  SpawnAttributes attributes;
  // A child inherits the signal mask and keeps ignored signals ignored across exec, so it gets an
  // empty mask and default handling for these signals.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigmask(&attributes.attributes, &none);
  posix_spawnattr_setsigdefault(&attributes.attributes, &defaults);
  // The two setters above just store their sets; without these flags the spawn would disregard
  // them.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;  // the browser outlives a Ctrl-C in the game's terminal
#endif
  posix_spawnattr_setflags(&attributes.attributes, flags);

  char program[] = "xdg-open";
  char* argv[] = {program, address.data(), nullptr};
  pid_t pid = 0;
  const int rc =
      posix_spawnp(&pid, program, &actions.actions, &attributes.attributes, argv, environ);
  // posix_spawnp returns the error number itself, so the message is made from rc and not from
  // errno.
  if (rc != 0) {
    Log::error(std::string("Could not start xdg-open: ") + std::strerror(rc));
    return false;
  }

  {
    // Counted before the reaper exists; otherwise a child that exits at once could take the count
    // below zero.
    std::lock_guard lock(children_->mutex);
    ++children_->running;
  }
  // Captures the shared count and the pid but not this, so the opener may be destroyed while the
  // child still runs.
  auto reap = [children = children_, pid] {
    int status = 0;
    // Retries when a signal interrupts the wait. Another error ends the loop too, and the child is
    // still counted as gone, so waiters are not held up.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    children->reaped();
  };
  try {
    std::thread(reap).detach();
  } catch (const std::system_error&) {
    reap();  // no thread to spare: wait here rather than leave a zombie
  }
  return true;
#endif
}

bool UrlOpener::waitForLaunched(std::chrono::milliseconds timeout) {
  std::unique_lock lock(children_->mutex);
  // The condition is tested before sleeping, so with nothing running this returns true at once,
  // even with a zero timeout.
  return children_->changed.wait_for(lock, timeout, [&] { return children_->running == 0; });
}

}  // namespace curbside
