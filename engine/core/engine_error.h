// The one exception type the engine throws: a misuse such as reading through an empty reference.
#pragma once

#include <stdexcept>
#include <string>

namespace curbside {

class EngineError : public std::runtime_error {
 public:
  explicit EngineError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace curbside
