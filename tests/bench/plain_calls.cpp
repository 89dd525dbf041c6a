// The callee of the dispatch baseline: an empty update, like the benchmark's behaviours.
#include "plain_calls.h"

namespace curbside::bench {

struct EmptyCallee : PlainCallee {
  void update() override {}
};

std::vector<std::unique_ptr<PlainCallee>> makePlainCallees(int count) {
  std::vector<std::unique_ptr<PlainCallee>> callees;
  for (int i = 0; i < count; ++i) callees.push_back(std::make_unique<EmptyCallee>());
  return callees;
}

}  // namespace curbside::bench
