// FetchService: the engine's WebFetch, with finished transfers handed to their callbacks at the
// start of each frame on the main thread.
#pragma once

#include "engine/net/web_fetch.h"
#include "engine/scene/engine.h"

namespace curbside {

class FetchService : public EngineSystem {
 public:
  explicit FetchService(FetchLimits limits = {}) : fetch_(limits) {}
  void beginFrame() override { fetch_.deliver(); }
  WebFetch& fetch() { return fetch_; }

  // The running engine's fetch; an engine error when none was installed.
  static WebFetch& current();

 private:
  WebFetch fetch_;
};

FetchService& installFetch(Engine& engine, FetchLimits limits = {});

}  // namespace curbside
