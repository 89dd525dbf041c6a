// UrlOpener against a stand-in xdg-open that writes down the arguments it was given.
#include "engine/platform/url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace curbside {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A temporary directory first on PATH. With a stand-in, every start of xdg-open appends its
// argument count and then each argument on a line of its own to `calls`.
class StandInPath {
 public:
  explicit StandInPath(bool withXdgOpen = true) {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "curbside-url-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    if (withXdgOpen) {
      const fs::path script = dir_ / "xdg-open";
      // The temporary stream closes at the end of this statement, so the script is complete on
      // disk before anything can run it. Quoting "$@" keeps an argument with spaces on one line,
      // and >> lets several starts add up in one file.
      std::ofstream(script) << "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } >> '"
                            << calls().string() << "'\n";
      fs::permissions(script, fs::perms::owner_all);
    }
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    const std::string newPath = withXdgOpen ? dir_.string() + ":" + oldPath_ : dir_.string();
    setenv("PATH", newPath.c_str(), 1);
  }

  // PATH is process-wide, so it is put back for later tests. Tests declare this object before
  // their opener, so the opener is destroyed first and the directory outlives it.
  ~StandInPath() {
    setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(dir_);
  }

  fs::path dir() const { return dir_; }
  fs::path calls() const { return dir_ / "calls"; }
  // The script creates the file when it runs, so a false result means something only after any
  // launched child has finished.
  bool started() const { return fs::exists(calls()); }
  // If nothing has started, the file does not open and the result is an empty string.
  std::string recordedCalls() const {
    std::ifstream in(calls(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path dir_;
  std::string oldPath_;
};

TEST(UrlOpener, HandsTheAddressOnAsOneArgumentByteForByte) {
  StandInPath standIn;
  // A shell that interpreted the second address would create this file through one of its touch
  // commands. Its absence shows that the text was never run.
  const std::string marker = (standIn.dir() / "shell-ran").string();
  const std::string addresses[] = {
      "https://example.com/search?q=two words&x=\"quoted\"&y='single'",
      "https://example.com/?a=$(touch " + marker + ")&b=`touch " + marker + "`;touch " + marker +
          " & touch " + marker + " | cat",
      "HTTP://EXAMPLE.COM/Caps",
      "https://example.com/caf\xc3\xa9?\\back\\slash",
  };
  UrlOpener opener;
  std::string expected;
  for (const std::string& address : addresses) {
    EXPECT_TRUE(opener.open(address)) << address;
    // One at a time, so the lines cannot interleave.
    ASSERT_TRUE(opener.waitForLaunched(5s));
    // The leading 1 is the argument count: an address split at its spaces would record a larger
    // number and more lines.
    expected += "1\n" + address + "\n";
  }
  EXPECT_EQ(standIn.recordedCalls(), expected);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(opener.recorded().empty());
  // Every child has been reaped: nothing is left to wait for.
  errno = 0;
  // With WNOHANG, waitpid returns 0 for a child still running and a process id for one not yet
  // reaped. Only -1 with ECHILD means no children remain.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(UrlOpener, RefusesWithOneLogLineAndStartsNothing) {
  struct Case {
    std::string url;
    std::string line;
  };
  // Control bytes appear escaped in the expected text, so a newline in an address cannot break the
  // log line in two. The scheme is reported in lower case while the address keeps its own
  // spelling. The NUL case passes its length, 20 characters plus the NUL and the x, because a
  // plain literal would end at the NUL. A user name or a port alone does not count as a host.
  const Case cases[] = {
      {"-https://example.com/", "\"-https://example.com/\": address starts with '-'"},
      {"--help", "\"--help\": address starts with '-'"},
      {"https://example.com/\n--new-window",
       "\"https://example.com/\\x0a--new-window\": address holds control characters"},
      {"https://exa\tmple.com/", "\"https://exa\\x09mple.com/\": address holds control characters"},
      {"https://example.com/\x7f",
       "\"https://example.com/\\x7f\": address holds control characters"},
      {"https://example.com/\x1b[2J",
       "\"https://example.com/\\x1b[2J\": address holds control characters"},
      {std::string("https://example.com/\0x", 22),
       "\"https://example.com/\\x00x\": address holds control characters"},
      {"file:///etc/passwd", "\"file:///etc/passwd\": scheme \"file\" is not http or https"},
      {"javascript:alert(1)",
       "\"javascript:alert(1)\": scheme \"javascript\" is not http or https"},
      {"JavaScript:alert(1)",
       "\"JavaScript:alert(1)\": scheme \"javascript\" is not http or https"},
      {"ftp://example.com/", "\"ftp://example.com/\": scheme \"ftp\" is not http or https"},
      {"example.com/page", "\"example.com/page\": address has no scheme"},
      {"https:example.com", "\"https:example.com\": address has no host"},
      {"https://", "\"https://\": address has no host"},
      {"https:///", "\"https:///\": address has no host"},
      {"https:///path", "\"https:///path\": address has no host"},
      {"http://?q=1", "\"http://?q=1\": address has no host"},
      {"https://user@/", "\"https://user@/\": address has no host"},
      {"https://:443/", "\"https://:443/\": address has no host"},
      {"https://[]/", "\"https://[]/\": address has no host"},
      {"", "\"\": address is empty"},
  };
  StandInPath standIn;
  // Both modes must refuse alike, so recording cannot accept an address that launching would
  // reject.
  for (UrlOpener::Mode mode : {UrlOpener::Mode::launch, UrlOpener::Mode::record}) {
    UrlOpener opener(mode);
    for (const Case& c : cases) {
      // A new capture for each case keeps the count of one line tied to that address alone.
      LogCapture log;
      EXPECT_FALSE(opener.open(c.url)) << c.line;
      ASSERT_EQ(log.lines().size(), 1u) << c.line;
      EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
      EXPECT_EQ(log.lines()[0].text, "Refused to open address " + c.line);
    }
    // Waiting first gives a child started by mistake time to write its file, so the check on
    // started() below cannot pass too early. With nothing launched the wait still succeeds.
    EXPECT_TRUE(opener.waitForLaunched(5s));
    EXPECT_TRUE(opener.recorded().empty());
  }
  EXPECT_FALSE(standIn.started());
}

TEST(UrlOpener, RecordingModeKeepsAddressesAndStartsNothing) {
  StandInPath standIn;
  LogCapture log;
  UrlOpener opener(UrlOpener::Mode::record);
  EXPECT_TRUE(opener.open("https://example.com/store"));
  EXPECT_TRUE(opener.open("HTTP://example.com/a b"));
  EXPECT_TRUE(opener.open("https://user@[::1]:8443/x"));
  EXPECT_FALSE(opener.open("file:///etc/passwd"));
  EXPECT_EQ(log.count(LogLevel::warning), 1);
  // Accepted addresses are kept in call order and exactly as given, with capitals, space, user
  // name and port untouched. The refused file address leaves only its warning.
  EXPECT_EQ(opener.recorded(),
            (std::vector<std::string>{"https://example.com/store", "HTTP://example.com/a b",
                                      "https://user@[::1]:8443/x"}));
  EXPECT_TRUE(opener.waitForLaunched(5s));
  EXPECT_FALSE(standIn.started());
}

TEST(UrlOpener, SaysSoWhenXdgOpenIsMissing) {
  StandInPath emptyPath(false);
  LogCapture log;
  UrlOpener opener;
  // The address itself is valid, so false here reports the failed start, and open must know of it
  // before it returns.
  EXPECT_FALSE(opener.open("https://example.com/"));
  EXPECT_TRUE(log.contains("Could not start xdg-open: No such file or directory"));
}

}  // namespace
}  // namespace curbside
