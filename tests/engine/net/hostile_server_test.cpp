// WebFetch against servers that misbehave on purpose, all on 127.0.0.1 at once: every case ends
// within its own limit, memory stays bounded, and honest transfers beside them are unharmed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/bounded_json.h"
#include "engine/net/web_fetch.h"
#include "tests/engine/net/test_images.h"

namespace curbside {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kTenGigabytes = 10ull * 1024 * 1024 * 1024;

// Limits shrunk so the whole table runs in a few seconds; the rules are the game's.
FetchLimits testLimits() {
  FetchLimits limits;
  limits.connectTimeout = 1000ms;
  limits.totalTimeout = 3000ms;
  limits.stallTimeout = 1000ms;
  return limits;
}

// Sleeps in short steps so a server thread lets go as soon as the test ends.
bool pause(const std::atomic<bool>& stop, std::chrono::milliseconds time) {
  for (auto end = Clock::now() + time; Clock::now() < end; std::this_thread::sleep_for(10ms))
    if (stop) return false;
  return !stop;
}

// A bare TCP listener on 127.0.0.1 for what an HTTP library will not do: send headers a byte at
// a time, say nothing at all, or promise more body than it sends.
class RawServer {
 public:
  using Handler = std::function<void(int socket, const std::atomic<bool>& stop)>;
  explicit RawServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("loopback listener could not be opened");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] {
      for (;;) {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0 || stop_) {
          if (client >= 0) close(client);
          return;
        }
        connections_.emplace_back([this, client] {
          char request[4096];
          (void)recv(client, request, sizeof request, 0);
          handler_(client, stop_);
          close(client);
        });
      }
    });
  }
  ~RawServer() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    acceptor_.join();
    for (std::thread& t : connections_) t.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // the acceptor's own; joined after it ends
};

void sendText(int socket, std::string_view text) {
  (void)send(socket, text.data(), text.size(), MSG_NOSIGNAL);
}

// The cases served by cpp-httplib, each body made here.
class HostileServer {
 public:
  HostileServer() {
    auto get = [this](const char* path, std::function<void(httplib::Response&)> fill) {
      server_.Get(path, [fill](const httplib::Request&, httplib::Response& res) { fill(res); });
    };
    get("/text", [](auto& res) { res.set_content("hello, curbside", "text/plain"); });
    get("/image.png", [](auto& res) { res.set_content(test::makePng(32, 32), "image/png"); });
    // Honest but slow: a byte every 150 ms, never long enough without data to count as stalled.
    server_.Get("/slow-honest", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(10, "text/plain",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (!pause(stop_, 150ms)) return false;
                                 return sink.write(&"0123456789"[offset], 1);
                               });
    });
    // A byte every 200 ms for ever: only the total time limit ends it.
    server_.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
        return pause(stop_, 200ms) && sink.write("x", 1);
      });
    });
    server_.Get("/loop",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    for (const char* scheme : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/",
                               "dict://127.0.0.1/", "scp://127.0.0.1/x"}) {
      redirects_.push_back(scheme);
      server_.Get(
          "/to/" + std::to_string(redirects_.size() - 1),
          [scheme](const httplib::Request&, httplib::Response& res) { res.set_redirect(scheme); });
    }
    // Ten gigabytes, announced and not: the cap holds either way, long before memory would.
    auto gigabytes = [this](std::size_t, httplib::DataSink& sink) {
      static const std::string chunk(64 * 1024, 'z');
      return !stop_ && sink.write(chunk.data(), chunk.size());
    };
    server_.Get("/ten-gb", [gigabytes](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kTenGigabytes, "application/octet-stream",
                               [gigabytes](std::size_t offset, std::size_t, httplib::DataSink& s) {
                                 return gigabytes(offset, s);
                               });
    });
    server_.Get("/ten-gb-unannounced",
                [gigabytes](const httplib::Request&, httplib::Response& res) {
                  res.set_chunked_content_provider("application/octet-stream", gigabytes);
                });
    get("/deep.json", [](auto& res) {
      res.set_content(std::string(100000, '[') + std::string(100000, ']'), "application/json");
    });
    get("/long-string.json", [](auto& res) {
      res.set_content("[\"" + std::string(900 * 1024, 'a') + "\"]", "application/json");
    });
    get("/too-long-string.json", [](auto& res) {
      res.set_content("[\"" + std::string(2 * 1024 * 1024, 'a') + "\"]", "application/json");
    });
    get("/bad-utf8.json", [](auto& res) {
      res.set_content("[\"caf\xC3\x28 \xFF\xFE\x1B[2J\"]", "application/json");
    });
    get("/huge.png", [](auto& res) {
      std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xff\xff\0\0\xff\xff\x08\x06\0\0\0", 29);
      res.set_content(png + std::string(4096, '\0'), "image/png");
    });
    get("/cut.png", [](auto& res) {
      const std::string png = test::makePng(64, 64);
      res.set_content(png.substr(0, png.size() / 2), "image/png");
    });
    get("/cut.jpg", [](auto& res) {
      const std::string jpeg = test::makeJpeg(64, 64);
      res.set_content(jpeg.substr(0, jpeg.size() * 2 / 3), "image/jpeg");
    });
    get("/many-scans.jpg", [](auto& res) {
      res.set_content(test::makeManyScanJpeg(1024, 1024, 38000), "image/jpeg");
    });
    // Every case holds a connection at once; a pool sized by the cores would queue the last
    // ones until they count as stalled.
    server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // The library listens with a backlog of 5; twenty-odd connections at once on a busy machine
    // would see their handshakes dropped and retried a second later. Listening again raises it.
    int listener = -1;
    server_.set_socket_options([&listener](int socket) {
      int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      listener = socket;
    });
    // A proxy from the environment must not stand between the test and its own server.
    setenv("no_proxy", "127.0.0.1", 1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (listener >= 0) listen(listener, 128);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~HostileServer() {
    stop_ = true;
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::size_t redirectCount() const { return redirects_.size(); }

 private:
  httplib::Server server_;
  std::vector<std::string> redirects_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Outcome {
  FetchResult result;
  Clock::duration took{};
  bool done = false;
};

long peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

TEST(HostileServers, EveryCaseEndsWithinItsLimitAndHonestTransfersAreUnharmed) {
  HostileServer server;
  // Status line and headers a byte every 100 ms, for ever.
  RawServer slowHeaders([](int s, const std::atomic<bool>& stop) {
    const std::string status = "HTTP/1.1 200 OK\r\n", header = "X-Slow: 1\r\n";
    for (std::size_t i = 0; pause(stop, 100ms); ++i)
      sendText(s, i < status.size() ? status.substr(i, 1)
                                    : header.substr((i - status.size()) % header.size(), 1));
  });
  RawServer silent([](int, const std::atomic<bool>& stop) { pause(stop, 10s); });
  RawServer lyingLength([](int s, const std::atomic<bool>&) {
    sendText(s, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nonly this");
  });

  const FetchLimits limits = testLimits();
  const auto quick = 1000ms;
  struct Case {
    std::string url;
    bool image;
    std::string error;  // part of the error text; empty when it must succeed
    std::chrono::milliseconds limit;
  };
  std::vector<Case> cases = {
      {server.url("/text"), false, "", quick},
      {server.url("/image.png"), true, "", quick},
      {server.url("/slow-honest"), false, "", limits.totalTimeout},
      {server.url("/drip"), false, "Timeout was reached", limits.totalTimeout},
      // No header line completes within the stall limit.
      {slowHeaders.url("/"), false, "transfer stalled, no data for 1000 ms", limits.stallTimeout},
      {silent.url("/"), false, "transfer stalled, no data for 1000 ms", limits.stallTimeout},
      {lyingLength.url("/"), false, "Transferred a partial file", quick},
      {server.url("/loop"), false, "Number of redirects hit maximum amount", quick},
      {server.url("/ten-gb"), false, "body is larger than 1048576 bytes", quick},
      {server.url("/ten-gb"), true, "body is larger than 524288 bytes", quick},
      {server.url("/ten-gb-unannounced"), false, "body is larger than 1048576 bytes", quick},
      {server.url("/too-long-string.json"), false, "body is larger than 1048576 bytes", quick},
      {server.url("/huge.png"), true, "image is 65535 x 65535, larger than 1024 x 1024", quick},
      {server.url("/cut.png"), true, "PNG image is cut short", quick},
      {server.url("/cut.jpg"), true, "JPEG image is cut short", quick},
      {server.url("/many-scans.jpg"), true, "it has more than 100 scans", quick},
  };
  for (std::size_t i = 0; i < server.redirectCount(); ++i)
    cases.push_back({server.url("/to/" + std::to_string(i)), false, "Unsupported protocol", quick});
  // Bodies that arrive whole and are for the JSON reader to refuse.
  const std::vector<std::pair<std::string, std::string>> json = {
      {"/deep.json", "JSON nests deeper than 64 at byte 64"},
      {"/bad-utf8.json", "JSON does not parse at byte"},
      {"/long-string.json", ""},
  };
  for (const auto& [path, error] : json) cases.push_back({server.url(path), false, "", quick});

  WebFetch fetch(limits);
  std::vector<Outcome> outcomes(cases.size());
  const auto started = Clock::now();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto store = [&outcomes, i, started](FetchResult r) {
      outcomes[i] = {std::move(r), Clock::now() - started, true};
    };
    if (cases[i].image)
      fetch.fetchImage(cases[i].url, store);
    else
      fetch.fetchText(cases[i].url, store);
  }
  ASSERT_TRUE(fetch.waitIdle(15s));

  // A loaded machine is slow to schedule; the limits themselves are what is checked.
  const auto slack = 2000ms;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Outcome& o = outcomes[i];
    ASSERT_TRUE(o.done) << c.url;
    EXPECT_LE(o.took, c.limit + slack) << c.url;
    EXPECT_EQ(o.result.error.find_first_of("\n\r\x1b"), std::string::npos) << o.result.error;
    if (c.error.empty()) {
      EXPECT_TRUE(o.result.ok()) << c.url << ": " << o.result.error;
      continue;
    }
    EXPECT_NE(o.result.error.find(c.error), std::string::npos) << c.url << ": " << o.result.error;
    EXPECT_TRUE(o.result.text.empty() && o.result.image.rgba.empty()) << c.url;
  }
  for (std::size_t j = 0; j < json.size(); ++j) {
    const Outcome& o = outcomes[cases.size() - json.size() + j];
    const JsonParseResult parsed = parseBoundedJson(o.result.text);
    EXPECT_EQ(parsed.error.substr(0, json[j].second.size()), json[j].second) << json[j].first;
    EXPECT_EQ(parsed.error.find_first_of("\n\r\x1b\xff"), std::string::npos) << parsed.error;
  }
  // Ten gigabytes twice, a 100,000-deep array and a 38,000-scan JPEG went through this process.
  EXPECT_LT(peakMegabytes(), 512);
}

// With the scan cap lifted, the hostile JPEG keeps the decoder busy for seconds: a transfer that
// sends a byte every 150 ms must still finish, and shutting down must not wait for the decode.
TEST(HostileServers, ADecodeNeverHoldsUpATransferOrShutdown) {
  HostileServer server;
  FetchLimits limits = testLimits();
  limits.maxImageScans = 1000000;
  limits.decodeTimeout = 60000ms;
  FetchResult honest;
  bool decoded = false;
  Clock::time_point closing;
  {
    WebFetch fetch(limits);
    fetch.fetchImage(server.url("/many-scans.jpg"), [&](FetchResult) { decoded = true; });
    fetch.fetchText(server.url("/slow-honest"), [&](FetchResult r) { honest = std::move(r); });
    const auto deadline = Clock::now() + 10s;
    while (honest.text.empty() && honest.error.empty() && Clock::now() < deadline) {
      fetch.deliver();
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(honest.ok()) << honest.error;
    EXPECT_EQ(honest.text, "0123456789");
    closing = Clock::now();
  }
  EXPECT_LT(Clock::now() - closing, 1s) << "the decode is cancelled, not waited for";
  EXPECT_FALSE(decoded);
}

}  // namespace
}  // namespace curbside
