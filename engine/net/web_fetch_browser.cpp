// WebFetch in the browser: each request is one call of the page's fetch(), bounded like the
// desktop's libcurl transfers (http and https only, size caps, connect, stall and total time
// limits); finished results wait for deliver() on the main thread, as on the desktop.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <unordered_map>

#include "engine/net/fetch_address.h"
#include "engine/net/web_fetch.h"

namespace curbside {
namespace {

using fetch_address::failure;
using fetch_address::printable;
using fetch_address::refusalReason;

// The page's fetch() runs the transfer; it ends by calling curbside_fetch_done with the body (or
// a reason) in memory it allocated with malloc. The browser follows redirects itself, only to
// http and https, and at most 20 of them; a response that ended anywhere else is refused here.
// clang-format off
EM_JS(void, curbside_fetch_start, (int owner, double id, const char* address, double cap,
                                   int connectMs, int totalMs, int stallMs), {
  const url = UTF8ToString(address);
  const controller = new AbortController();
  let why = "";
  const abort = (reason) => { if (!why) { why = reason; controller.abort(); } };
  const total = setTimeout(() => abort('took longer than ' + totalMs + ' ms'), totalMs);
  let stall = setTimeout(() => abort('no answer within ' + connectMs + ' ms'), connectMs);
  const restartStall = () => {
    clearTimeout(stall);
    stall = setTimeout(() => abort('transfer stalled, no data for ' + stallMs + ' ms'), stallMs);
  };
  const finish = (status, bytes, error) => {
    clearTimeout(total);
    clearTimeout(stall);
    let data = 0;
    let length = 0;
    if (bytes) {
      length = bytes.length;
      data = _malloc(Math.max(length, 1));
      HEAPU8.set(bytes, data);
    }
    const text = error ? allocateUTF8(error) : 0;
    _curbside_fetch_done(owner, id, status, data, length, text);
  };
  const tooLarge = 'body is larger than ' + cap + ' bytes';
  (async () => {
    let status = 0;
    try {
      const response = await fetch(url, {signal: controller.signal, redirect: 'follow',
                                         credentials: 'omit', cache: 'no-store'});
      status = response.status;
      if (response.url && !/^https?:/i.test(response.url)) {
        finish(status, null, 'redirected to an address that is not http or https');
        return;
      }
      if (status < 200 || status > 299) {
        controller.abort();
        finish(status, null, 'HTTP status ' + status);
        return;
      }
      if (Number(response.headers.get('content-length') || 0) > cap) {
        controller.abort();
        finish(status, null, tooLarge);
        return;
      }
      restartStall();
      const reader = response.body.getReader();
      const chunks = [];
      let size = 0;
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        size += value.length;
        if (size > cap) {
          controller.abort();
          finish(status, null, tooLarge);
          return;
        }
        chunks.push(value);
        restartStall();
      }
      const body = new Uint8Array(size);
      let at = 0;
      for (const chunk of chunks) { body.set(chunk, at); at += chunk.length; }
      finish(status, body, "");
    } catch (e) {
      finish(status, null, why || ('the request failed (' + (e && e.message || e) + ')'));
    }
  })();
});
// clang-format on

struct Finished {
  std::uint64_t id;
  FetchResult result;
};

struct InFlight {
  bool image;
  std::string url;
};

// Where a WebFetch's answers arrive. The page's callbacks find it by number, so an answer for a
// WebFetch that is gone is dropped instead of reaching freed memory. Main thread only.
struct Inbox {
  explicit Inbox(const FetchLimits& fetchLimits);
  ~Inbox();
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  void publish(std::uint64_t id, FetchResult result) {
    finished.push_back({id, std::move(result)});
  }
  void done(std::uint64_t id, long status, std::string body, const std::string& error);

  const FetchLimits limits;
  int owner = 0;
  std::unordered_map<std::uint64_t, InFlight> inFlight;
  std::deque<Finished> finished;
};

std::unordered_map<int, Inbox*>& inboxes() {
  static std::unordered_map<int, Inbox*> table;
  return table;
}

Inbox::Inbox(const FetchLimits& fetchLimits) : limits(fetchLimits) {
  static int lastOwner = 0;
  owner = ++lastOwner;
  inboxes()[owner] = this;
}

Inbox::~Inbox() {
  inboxes().erase(owner);
}

void Inbox::done(std::uint64_t id, long status, std::string body, const std::string& error) {
  auto it = inFlight.find(id);
  if (it == inFlight.end()) return;
  InFlight request = std::move(it->second);
  inFlight.erase(it);
  FetchResult r;
  r.status = status;
  const std::string where = "GET " + printable(request.url) + ": ";
  if (!error.empty()) {
    r.error = where + printable(error);
  } else if (!request.image) {
    r.text = std::move(body);
  } else {
    ImageDecodeResult decoded = decodeImage(body, limits.maxImageWidth, limits.maxImageHeight);
    if (decoded.ok())
      r.image = std::move(decoded.image);
    else
      r.error = where + decoded.error;
  }
  publish(id, std::move(r));
}

}  // namespace

struct WebFetch::Worker : Inbox {
  using Inbox::Inbox;
  std::unordered_map<std::uint64_t, Callback> callbacks;
  std::uint64_t nextId = 1;
};

WebFetch::WebFetch(FetchLimits limits)
    : limits_(limits), worker_(std::make_unique<Worker>(limits_)) {}

WebFetch::~WebFetch() = default;

void WebFetch::fetchText(std::string url, Callback done) {
  request(std::move(url), false, std::move(done));
}

void WebFetch::fetchImage(std::string url, Callback done) {
  request(std::move(url), true, std::move(done));
}

void WebFetch::request(std::string url, bool image, Callback done) {
  Worker& w = *worker_;
  const std::uint64_t id = w.nextId++;
  w.callbacks.emplace(id, std::move(done));
  if (auto reason = refusalReason(url)) {
    w.publish(id, failure(url, *reason));
    return;
  }
  if (limits_.offline) {
    w.publish(id, failure(url, "the network is off in this run"));
    return;
  }
  w.inFlight.emplace(id, InFlight{image, url});
  const std::size_t cap = image ? limits_.maxImageBytes : limits_.maxTextBytes;
  curbside_fetch_start(w.owner, static_cast<double>(id), url.c_str(), static_cast<double>(cap),
                       static_cast<int>(limits_.connectTimeout.count()),
                       static_cast<int>(limits_.totalTimeout.count()),
                       static_cast<int>(limits_.stallTimeout.count()));
}

int WebFetch::deliver() {
  Worker& w = *worker_;
  // Only what had finished on entry, as on the desktop.
  std::size_t available = w.finished.size();
  int ran = 0;
  for (; available > 0; --available) {
    Finished f = std::move(w.finished.front());
    w.finished.pop_front();
    auto it = w.callbacks.find(f.id);
    if (it == w.callbacks.end()) continue;
    Callback done = std::move(it->second);
    w.callbacks.erase(it);
    ++ran;
    if (done) done(std::move(f.result));
  }
  return ran;
}

// The page cannot block: this delivers what has finished and says whether anything is left.
bool WebFetch::waitIdle(std::chrono::milliseconds) {
  deliver();
  return worker_->callbacks.empty();
}

int WebFetch::pending() const {
  return static_cast<int>(worker_->callbacks.size());
}

}  // namespace curbside

// The page's fetch() ends here; the body and the reason were allocated for this call.
extern "C" EMSCRIPTEN_KEEPALIVE void curbside_fetch_done(int owner, double id, int status,
                                                         std::uint8_t* data, int length,
                                                         char* error) {
  std::string body(reinterpret_cast<const char*>(data),
                   data ? static_cast<std::size_t>(length) : 0);
  std::free(data);
  std::string reason = error ? std::string(error) : std::string();
  std::free(error);
  auto& table = curbside::inboxes();
  auto it = table.find(owner);
  if (it != table.end())
    it->second->done(static_cast<std::uint64_t>(id), status, std::move(body), reason);
}
