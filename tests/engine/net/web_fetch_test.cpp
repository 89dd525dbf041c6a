// WebFetch against a loopback server: results on the owner's thread, and every bound enforced.
#include "engine/net/web_fetch.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/engine/net/test_images.h"

namespace curbside {
namespace {

using namespace std::chrono_literals;

// An HTTP server on 127.0.0.1 and a free port, serving the cases below.
class LoopbackServer {
 public:
  // Registers the routes before the port is bound and returns only once the server runs, so a test
  // may fetch from url() straight away.
  LoopbackServer() {
    server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello, curbside", "text/plain");
    });
    server_.Get("/image.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(test::makePng(3, 2), "image/png");
    });
    // /hop/N answers with N redirects before the text: /hop/3 goes through 2 and 1 to 0, four
    // requests in all.
    server_.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("landed", "text/plain");
      } else {
        res.set_redirect("/hop/" + std::to_string(left - 1));
      }
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(1024 * 1024 + 1, 'x'), "text/plain");
    });
    // Without a length and without end: only the write-callback count can stop it.
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
        const std::string chunk(64 * 1024, 'y');
        // Returning false ends the transfer, either because the write to the client failed or
        // because the destructor set released_.
        return !released_ && sink.write(chunk.data(), chunk.size());
      });
    });
    server_.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
      // The explicit length keeps the embedded zero bytes. The 24 bytes are the 8-byte signature,
      // the chunk length and type, and a width and height of 65535 each; the rest is filler, so
      // the size has to be judged from the header alone.
      std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xff\xff\0\0\xff\xff", 24);
      res.set_content(png + std::string(1000, '\xAB'), "image/png");
    });
    server_.Get("/not-image", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("GIF89a not really", "image/gif");
    });
    // Holds the connection without sending a byte until the test ends.
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // One condition variable serves both directions: it tells waitForStalledRequest() that a
      // request has arrived, then waits for the destructor. Waiting gives up mutex_, so both can
      // take it meanwhile.
      std::unique_lock lock(mutex_);
      ++stalled_;
      stallEntered_.notify_all();
      stallEntered_.wait_for(lock, 10s, [this] { return released_.load(); });
      res.set_content("too late", "text/plain");
    });
    // A proxy from the environment must not stand between the test and its own server.
    setenv("no_proxy", "127.0.0.1", 1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }

  ~LoopbackServer() {
    {
      // Changing the flag under the mutex keeps a stall handler from missing the wake-up between
      // testing it and going to sleep. The release comes before the join, which would otherwise
      // wait for a held handler until its 10 s are over.
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    stallEntered_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  bool waitForStalledRequest(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // stalled_ never goes down, so a request that arrived before this call counts too; false means
    // none came in time.
    return stallEntered_.wait_for(lock, timeout, [this] { return stalled_ > 0; });
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable stallEntered_;
  int stalled_ = 0;
  // Atomic because the /endless handler reads it without taking mutex_.
  std::atomic<bool> released_{false};
};

TEST(WebFetch, DeliversTextAndImagesOnTheOwnersThread) {
  LoopbackServer server;
  WebFetch fetch;
  const auto owner = std::this_thread::get_id();
  FetchResult text, image;
  int calls = 0;
  // A feed callback starting the thumbnail fetch is how the game uses it.
  fetch.fetchText(server.url("/text"), [&](FetchResult r) {
    ++calls;
    EXPECT_EQ(std::this_thread::get_id(), owner);
    text = std::move(r);
    fetch.fetchImage(server.url("/image.png"), [&](FetchResult r) {
      ++calls;
      EXPECT_EQ(std::this_thread::get_id(), owner);
      image = std::move(r);
    });
  });
  // Only the text fetch exists yet: the image fetch starts inside its callback, which runs during
  // waitIdle(), so the wait has to cover fetches added on the way.
  EXPECT_EQ(fetch.pending(), 1);
  ASSERT_TRUE(fetch.waitIdle(5s));
  EXPECT_EQ(calls, 2);

  ASSERT_TRUE(text.ok()) << text.error;
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.text, "hello, curbside");

  ASSERT_TRUE(image.ok()) << image.error;
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.image.width, 3);
  EXPECT_EQ(image.image.height, 2);
  ASSERT_EQ(image.image.rgba.size(), 3u * 2 * 4);
  // Row 1, column 2 of an image 3 pixels wide starts at byte 20, the last pixel of 24 bytes. PNG
  // is lossless, so the match can be exact.
  const std::uint8_t* last = &image.image.rgba[(1 * 3 + 2) * 4];
  EXPECT_EQ((std::uint32_t{last[0]} << 24) | (std::uint32_t{last[1]} << 16) |
                (std::uint32_t{last[2]} << 8) | last[3],
            test::patternPixel(2, 1));
}

TEST(WebFetch, OfflineFailsEveryFetchAtTheNextDelivery) {
  // ctest runs each test in a process of its own; run together, an earlier test may have opened it.
  auto curlLoaded = [] {
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does
    // not load it; dlclose gives back the reference a successful call takes.
    void* handle = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  };
  const bool loadedBefore = curlLoaded();
  // The server is up, so the failure below comes from the offline limit and not from an
  // unreachable address.
  LoopbackServer server;
  FetchLimits limits;
  limits.offline = true;
  WebFetch fetch(limits);
  FetchResult result;
  int calls = 0;
  fetch.fetchText(server.url("/text"), [&](FetchResult r) {
    ++calls;
    result = std::move(r);
  });
  EXPECT_EQ(calls, 0) << "callbacks still wait for a delivery";
  EXPECT_EQ(fetch.deliver(), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("the network is off"), std::string::npos) << result.error;
  if (!loadedBefore) EXPECT_FALSE(curlLoaded()) << "a run without network never opens libcurl";
}

TEST(WebFetch, KeepsRedirectsBodiesAndAddressesWithinBounds) {
  LoopbackServer server;
  struct Case {
    std::string url;
    bool image;
    std::string error;  // expected part of the error text; empty when the fetch succeeds
    long status;
  };
  // The default limits seen here are three redirects, 1 MiB for text and 512 KiB for images. The
  // status is that of the last response, so a refused redirect keeps 302 and an oversized body
  // 200, while 0 marks addresses turned down before any request.
  const std::vector<Case> cases = {
      {server.url("/hop/3"), false, "", 200},
      {server.url("/hop/4"), false, "Number of redirects hit maximum amount", 302},
      {server.url("/to-file"), false, "Unsupported protocol", 302},
      {server.url("/missing"), false, "HTTP status 404", 404},
      {server.url("/big"), false, "body is larger than 1048576 bytes", 200},
      {server.url("/endless"), false, "body is larger than 1048576 bytes", 200},
      {server.url("/endless"), true, "body is larger than 524288 bytes", 200},
      {server.url("/huge.png"), true, "image is 65535 x 65535, larger than 1024 x 1024", 200},
      {server.url("/not-image"), true, "image is not a PNG or JPEG", 200},
      {"file:///etc/passwd", false, "only http and https addresses are fetched", 0},
      {"ftp://127.0.0.1/", false, "only http and https addresses are fetched", 0},
      {"javascript:alert(1)", true, "only http and https addresses are fetched", 0},
      {server.url("/text\n"), false, "address holds control characters", 0},
  };
  WebFetch fetch;
  std::vector<FetchResult> results(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The fetches are all started before the wait and may finish in any order, so each callback
    // carries its own index into results, which already has its full size.
    auto store = [&results, i](FetchResult r) { results[i] = std::move(r); };
    if (cases[i].image) {
      fetch.fetchImage(cases[i].url, store);
    } else {
      fetch.fetchText(cases[i].url, store);
    }
  }
  ASSERT_TRUE(fetch.waitIdle(10s));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const FetchResult& r = results[i];
    EXPECT_EQ(r.status, c.status) << c.url;
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.url << ": " << r.error;
      EXPECT_EQ(r.text, "landed");
      continue;
    }
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.url << ": " << r.error;
    // rfind at position 0 tests for a prefix. The newline check after it matters for the address
    // that ends in one, which must not reach the error text raw.
    EXPECT_EQ(r.error.rfind("GET ", 0), 0u) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    EXPECT_TRUE(r.text.empty()) << c.url;
    EXPECT_TRUE(r.image.rgba.empty()) << c.url;
  }
}

TEST(WebFetch, GivesUpOnAStalledServer) {
  struct Case {
    const char* name;
    FetchLimits limits;
    std::string error;
  };
  FetchLimits noData, tooLong;
  noData.stallTimeout = 200ms;
  tooLong.totalTimeout = 300ms;
  for (const Case& c : {Case{"no data", noData, "transfer stalled, no data for 200 ms"},
                        Case{"total time", tooLong, "Timeout was reached"}}) {
    LoopbackServer server;
    WebFetch fetch(c.limits);
    FetchResult result;
    fetch.fetchText(server.url("/stall"), [&](FetchResult r) { result = std::move(r); });
    // Well under the 10 s the handler holds on, so finishing in time means the client gave up.
    ASSERT_TRUE(fetch.waitIdle(3s)) << c.name;
    EXPECT_NE(result.error.find(c.error), std::string::npos) << c.name << ": " << result.error;
  }
}

TEST(WebFetch, DestroyedMidTransferReturnsQuicklyAndDropsTheCallback) {
  LoopbackServer server;
  bool called = false;
  auto started = std::chrono::steady_clock::now();
  {
    WebFetch fetch;
    fetch.fetchText(server.url("/stall"), [&](FetchResult) { called = true; });
    // Without this wait the fetch could be destroyed before its request was sent, with no transfer
    // to interrupt. The clock restarts afterwards so that it times only the destructor.
    ASSERT_TRUE(server.waitForStalledRequest(3s));
    started = std::chrono::steady_clock::now();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace curbside
