// Plain virtual calls for the dispatch baseline, defined apart so the compiler cannot see through
// them.
#pragma once

#include <memory>
#include <vector>

namespace curbside::bench {

struct PlainCallee {
  virtual ~PlainCallee() = default;
  virtual void update() = 0;
};

std::vector<std::unique_ptr<PlainCallee>> makePlainCallees(int count);

}  // namespace curbside::bench
