// WebFetch: one worker thread drives a libcurl multi handle, a second decodes images; finished
// results wait for deliver(). libcurl is opened with the first transfer.
#include "engine/net/web_fetch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/net/curl_library.h"
#include "engine/net/fetch_address.h"

namespace curbside {
namespace {

using fetch_address::failure;
using fetch_address::printable;
using fetch_address::refusalReason;

using Clock = std::chrono::steady_clock;

constexpr const char* kAllowedProtocols = "http,https";

// Holds the cleanup function as a pointer because libcurl is opened at run time. unique_ptr does
// not call its deleter for a null handle, so an empty one needs no function.
struct EasyDeleter {
  void (*cleanup)(CURL*) = nullptr;
  void operator()(CURL* easy) const { cleanup(easy); }
};

struct Request {
  std::uint64_t id;
  bool image;
  std::string url;
};

struct Finished {
  std::uint64_t id;
  FetchResult result;
};

// A downloaded image body waiting for the decoder.
struct DecodeJob {
  std::uint64_t id;
  std::string url;
  long status;
  std::string body;
};

// One download under way. libcurl keeps raw pointers to this object and to errorBuffer, so it
// lives behind a unique_ptr and stays at one address while the active list grows and shrinks.
struct Transfer {
  Request request;
  std::size_t cap = 0;
  std::string body;
  bool overCap = false;
  Clock::time_point lastData;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::unique_ptr<CURL, EasyDeleter> easy;  // last, so it goes first: it points at the above
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  t.lastData = Clock::now();
  // The subtraction cannot wrap, since body never grows past cap. With a cap of 100 and 90 bytes
  // held, a piece of 10 is taken and a piece of 11 is refused whole.
  if (bytes > t.cap - t.body.size()) {
    t.overCap = true;
    return 0;  // a short count makes libcurl abort the transfer at once
  }
  t.body.append(data, bytes);
  return bytes;
}

// Headers count as progress too, so a response still sending them, or passing through redirects,
// is not taken for stalled.
std::size_t onHeader(char*, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->lastData = Clock::now();
  return size * count;
}

}  // namespace

// State shared by the owner's thread, run() and decode(). Requests reach run() through queued,
// image bodies go on to decode() through toDecode, and results from all three threads meet in
// finished, where deliver() takes them.
struct WebFetch::Worker {
  explicit Worker(const FetchLimits& fetchLimits) : limits(fetchLimits) {}

  // On the owner's thread, before the worker starts; false with the reason in curlError.
  bool startCurl() {
    // A failure leaves multi null, so the next request comes through here again, although
    // CurlLibrary::open then repeats its first outcome.
    if (multi) return true;
    if (!curl) curl = CurlLibrary::open(curlError);
    if (curl) multi = curl->multi_init();
    if (curl && !multi) curlError = "libcurl could not be started";
    return multi != nullptr;
  }

  ~Worker() {
    {
      // Set under the mutex so the decoder cannot miss it between testing its wait condition and
      // falling asleep.
      std::lock_guard lock(mutex);
      stopping = true;
    }
    cancelDecode = true;  // a decode under way stops at its next progress check
    decodeReady.notify_all();
    // The transfer thread sleeps in multi_poll, not on a condition variable, so only this cuts its
    // wait short. multi itself is cleaned up after the join, because run() uses it until it
    // returns.
    if (multi) curl->multi_wakeup(multi);
    if (thread.joinable()) thread.join();
    if (decoder.joinable()) decoder.join();
    if (multi) curl->multi_cleanup(multi);
  }

  // The mutex is not recursive, so callers must not hold it here. It is released before the notify
  // so that a woken waiter can take it straight away.
  void publish(std::uint64_t id, FetchResult result) {
    {
      std::lock_guard lock(mutex);
      finished.push_back({id, std::move(result)});
    }
    finishedReady.notify_all();
  }

  void run();
  void decode();
  std::unique_ptr<Transfer> start(Request request);
  void finish(Transfer& t, CURLcode code);

  const FetchLimits limits;
  const CurlLibrary* curl = nullptr;  // set with multi, before the worker thread starts
  std::string curlError;
  CURLM* multi = nullptr;

  std::mutex mutex;  // guards the four below
  std::condition_variable finishedReady;
  std::condition_variable decodeReady;
  std::deque<Request> queued;
  std::deque<Finished> finished;
  std::deque<DecodeJob> toDecode;
  bool stopping = false;
  // Atomic because the decoder reads it in the middle of an image, without the mutex.
  std::atomic<bool> cancelDecode{false};

  std::thread thread;   // started by the first request
  std::thread decoder;  // likewise
  // Owner's thread only: callbacks never travel to the worker, so none can run or be destroyed
  // there.
  std::unordered_map<std::uint64_t, Callback> callbacks;
  std::uint64_t nextId = 1;
};

// Gives back the transfer once multi has taken it, or null after publishing the failure, so the
// caller only has to keep what it receives.
std::unique_ptr<Transfer> WebFetch::Worker::start(Request request) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->cap = t->request.image ? limits.maxImageBytes : limits.maxTextBytes;
  t->lastData = Clock::now();
  t->easy = std::unique_ptr<CURL, EasyDeleter>(curl->easy_init(), EasyDeleter{curl->easy_cleanup});
  CURL* e = t->easy.get();
  CURLcode rc = e ? CURLE_OK : CURLE_OUT_OF_MEMORY;
  // After the first failure the remaining options are skipped and rc keeps that error. Each value
  // is passed on in its own type, and easy_setopt is variadic and converts nothing, hence the 1L
  // and the casts to long.
  auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl->easy_setopt(e, option, value);
  };
  set(CURLOPT_ERRORBUFFER, t->errorBuffer);
  set(CURLOPT_URL, t->request.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, static_cast<long>(std::max(limits.maxRedirects, 0)));
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));  // early, from Content-Length
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_USERAGENT, "Curbside/0.1");
  set(CURLOPT_WRITEFUNCTION, onBody);
  set(CURLOPT_WRITEDATA, t.get());
  set(CURLOPT_HEADERFUNCTION, onHeader);
  set(CURLOPT_HEADERDATA, t.get());
  if (rc == CURLE_OK) {
    const CURLMcode added = curl->multi_add_handle(multi, e);
    if (added == CURLM_OK) return t;
    publish(t->request.id, failure(t->request.url, curl->multi_strerror(added)));
    return nullptr;
  }
  // A refused option means this libcurl cannot hold the bounds; nothing is fetched then.
  publish(t->request.id, failure(t->request.url, curl->easy_strerror(rc)));
  return nullptr;
}

// Turns an ended transfer into a result. An image that arrived whole is not published here: its
// body moves to toDecode and decode() publishes it, so decoding does not hold up other transfers.
void WebFetch::Worker::finish(Transfer& t, CURLcode code) {
  FetchResult r;
  curl->easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &r.status);
  const std::string where = "GET " + printable(t.request.url) + ": ";
  // When onBody refuses data, libcurl reports only a write error, so overCap is tested before the
  // general code. CURLE_FILESIZE_EXCEEDED is the same cap, noticed by libcurl itself.
  if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = where + "body is larger than " + std::to_string(t.cap) + " bytes";
  } else if (code != CURLE_OK) {
    r.error = where + curl->easy_strerror(code);
    if (t.errorBuffer[0]) r.error += " (" + printable(t.errorBuffer) + ")";
  } else if (r.status < 200 || r.status > 299) {
    r.error = where + "HTTP status " + std::to_string(r.status);
  } else if (!t.request.image) {
    r.text = std::move(t.body);
  } else {
    {
      std::lock_guard lock(mutex);
      toDecode.push_back({t.request.id, std::move(t.request.url), r.status, std::move(t.body)});
    }
    decodeReady.notify_one();
    return;
  }
  publish(t.request.id, std::move(r));
}

void WebFetch::Worker::decode() {
  ImageDecodeBudget budget;
  budget.maxScans = limits.maxImageScans;
  budget.maxTime = limits.decodeTimeout;
  budget.cancel = &cancelDecode;
  for (;;) {
    DecodeJob job;
    {
      std::unique_lock lock(mutex);
      decodeReady.wait(lock, [&] { return stopping || !toDecode.empty(); });
      // Stopping wins over waiting jobs: bodies still in toDecode are dropped without a result.
      if (stopping) return;
      job = std::move(toDecode.front());
      toDecode.pop_front();
    }
    // Runs with the mutex released, so a slow image does not block requests, transfers or
    // deliver().
    ImageDecodeResult decoded =
        decodeImage(job.body, limits.maxImageWidth, limits.maxImageHeight, budget);
    FetchResult r;
    r.status = job.status;
    if (decoded.ok())
      r.image = std::move(decoded.image);
    else
      r.error = "GET " + printable(job.url) + ": " + decoded.error;
    publish(job.id, std::move(r));
  }
}

// Each round takes in new requests, lets libcurl work, settles ended transfers, drops stalled ones
// and then sleeps. active belongs to this thread alone and needs no lock. On stopping, transfers
// still active are dropped without a result.
void WebFetch::Worker::run() {
  std::vector<std::unique_ptr<Transfer>> active;
  auto drop = [&](std::vector<std::unique_ptr<Transfer>>::iterator it) {
    // The handle has to leave multi before erase destroys it, as libcurl requires.
    curl->multi_remove_handle(multi, (*it)->easy.get());
    return active.erase(it);
  };
  for (;;) {
    std::deque<Request> incoming;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      // Takes the whole queue at once, so the transfers start without the mutex; start() may call
      // publish(), which locks it.
      incoming.swap(queued);
    }
    for (Request& request : incoming) {
      if (auto t = start(std::move(request))) active.push_back(std::move(t));
    }

    int running = 0;
    curl->multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl->multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // What msg points at does not outlive the removal of its handle, so both values are copied
      // out first.
      CURL* easy = msg->easy_handle;
      const CURLcode code = msg->data.result;
      auto it = std::find_if(active.begin(), active.end(),
                             [&](const auto& t) { return t->easy.get() == easy; });
      if (it == active.end()) continue;
      finish(**it, code);
      drop(it);
    }

    const auto now = Clock::now();
    for (auto it = active.begin(); it != active.end();) {
      Transfer& t = **it;
      // lastData is first set in start(), so a server that never answers counts as stalled as
      // well.
      if (now - t.lastData < limits.stallTimeout) {
        ++it;
        continue;
      }
      publish(t.request.id,
              failure(t.request.url, "transfer stalled, no data for " +
                                         std::to_string(limits.stallTimeout.count()) + " ms"));
      it = drop(it);
    }

    // Short polls while transfers run keep the stall check close to its limit; idle, the worker
    // sleeps until a request or the destructor wakes it.
    const auto stallCheck = std::clamp<long long>(limits.stallTimeout.count() / 4, 5, 100);
    // A stallTimeout of 200 ms gives polls of 50 ms; one of 10 ms is raised to 5, and one of 10
    // seconds is held to 100.
    curl->multi_poll(multi, nullptr, 0, active.empty() ? 60000 : static_cast<int>(stallCheck),
                     nullptr);
  }
  while (!active.empty()) drop(active.end() - 1);
}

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
  // Stored before anything can be published under this id. Refusals below also go through
  // publish(), so done never runs inside this call, only from deliver().
  w.callbacks.emplace(id, std::move(done));
  if (auto reason = refusalReason(url)) {
    w.publish(id, failure(url, *reason));
    return;
  }
  if (limits_.offline) {
    w.publish(id, failure(url, "the network is off in this run"));
    return;
  }
  if (!w.startCurl()) {
    w.publish(id, failure(url, w.curlError));
    return;
  }
  {
    std::lock_guard lock(w.mutex);
    w.queued.push_back({id, image, std::move(url)});
  }
  // Both threads start together, after the request is queued and curl and multi are set, so run()
  // finds them ready in its first round.
  if (!w.thread.joinable()) {
    w.thread = std::thread([&w] { w.run(); });
    w.decoder = std::thread([&w] { w.decode(); });
  }
  // Without this an idle worker could leave the request waiting for up to 60 seconds. A wakeup
  // sent before the poll begins is not lost: the next poll returns at once.
  w.curl->multi_wakeup(w.multi);
}

int WebFetch::deliver() {
  Worker& w = *worker_;
  std::size_t available;
  {
    std::lock_guard lock(w.mutex);
    available = w.finished.size();
  }
  // Only what had finished on entry: a callback whose new fetch is refused at once waits for the
  // next call, so deliver() always returns.
  int ran = 0;
  for (; available > 0; --available) {
    Finished f;
    {
      std::lock_guard lock(w.mutex);
      f = std::move(w.finished.front());
      w.finished.pop_front();
    }
    auto it = w.callbacks.find(f.id);
    if (it == w.callbacks.end()) continue;
    // Moved out and erased before it runs, because the callback may start a fetch, which adds to
    // this map and can invalidate the iterator.
    Callback done = std::move(it->second);
    w.callbacks.erase(it);
    ++ran;
    if (done) done(std::move(f.result));
  }
  return ran;
}

// Runs callbacks on the calling thread while it waits. Fetches they start are waited for too,
// under the same deadline; false means some were still outstanding when it passed.
bool WebFetch::waitIdle(std::chrono::milliseconds timeout) {
  Worker& w = *worker_;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    deliver();
    if (w.callbacks.empty()) return true;
    std::unique_lock lock(w.mutex);
    // The condition is tested before sleeping, so a result published since deliver() returned is
    // picked up at once.
    if (!w.finishedReady.wait_until(lock, deadline, [&] { return !w.finished.empty(); })) {
      return false;
    }
  }
}

// Counts callbacks not yet taken up, so a result that is finished but not delivered is still
// pending, while a callback that is running is not.
int WebFetch::pending() const {
  return static_cast<int>(worker_->callbacks.size());
}

}  // namespace curbside
