// HTTP(S) GET of text or images on a worker thread (images decoded on a second one), with results
// handed back on the main thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/image_decode.h"

namespace curbside {

// Everything a remote server controls is bounded. Tests shrink these; the game uses the defaults.
struct FetchLimits {
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds totalTimeout{10000};
  std::chrono::milliseconds stallTimeout{5000};  // no byte received for this long aborts
  int maxRedirects = 3;
  std::size_t maxTextBytes = 1024 * 1024;
  std::size_t maxImageBytes = 512 * 1024;
  int maxImageWidth = 1024;
  int maxImageHeight = 1024;
  // Images are decoded on a thread of their own, one at a time, so a hostile image never holds
  // up a transfer; each decode stops at these limits.
  int maxImageScans = 100;
  std::chrono::milliseconds decodeTimeout{500};
  // Every fetch fails at once, at the next delivery, without touching the network: headless
  // runs stay deterministic (a transfer's finishing frame depends on the network's timing).
  bool offline = false;
};

struct FetchResult {
  std::string error;   // empty on success; otherwise names the address and what went wrong
  long status = 0;     // HTTP status of the last response, 0 when none arrived
  std::string text;    // body of a text fetch
  DecodedImage image;  // pixels of an image fetch
  bool ok() const { return error.empty(); }
};

// Only http and https are fetched, for the first address and every redirect. A non-2xx status is
// an error. All calls, and every callback, happen on the thread that owns the WebFetch.
class WebFetch {
 public:
  using Callback = std::function<void(FetchResult)>;

  explicit WebFetch(FetchLimits limits = {});
  // Transfers still in flight are abandoned and their callbacks never run; a decode under way is
  // cancelled, not waited for.
  ~WebFetch();
  WebFetch(const WebFetch&) = delete;
  WebFetch& operator=(const WebFetch&) = delete;

  void fetchText(std::string url, Callback done);
  void fetchImage(std::string url, Callback done);

  // Runs the callbacks of finished transfers; the frame loop calls it once per frame. A callback
  // may start new fetches. Returns how many callbacks ran.
  int deliver();
  // Delivers until nothing is pending or the timeout passes; true when nothing is pending.
  bool waitIdle(std::chrono::milliseconds timeout);
  // Fetches requested whose callbacks have not run yet.
  int pending() const;

  const FetchLimits& limits() const { return limits_; }

 private:
  struct Worker;
  void request(std::string url, bool image, Callback done);

  FetchLimits limits_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace curbside
