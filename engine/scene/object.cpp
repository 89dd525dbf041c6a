// Object identity and the none-reference error.
#include "engine/scene/object.h"

#include <atomic>

namespace curbside {
namespace {
// Gives each object an id from one shared counter, starting at 1, and a life token.
std::atomic<ObjectId> nextObjectId{1};
}

Object::Object() : id_(nextObjectId++), life_(std::make_shared<const bool>(true)) {}

// A copy gets its own id and token.
Object::Object(const Object&) : Object() {}

void throwNoneReference(const char* typeName) {
  throw EngineError(std::string("reference to a destroyed or unset object (") + typeName + ")");
}

}  // namespace curbside
