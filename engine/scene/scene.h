// Scene: one loaded scene's root objects, in file order, with its build index and name.
#pragma once

#include <string>
#include <vector>

namespace curbside {

class GameObject;

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

  const std::string& name() const { return name_; }
  // -1 for objects kept alive across loads and for scenes built in code.
  int buildIndex() const { return buildIndex_; }
  const std::vector<GameObject*>& roots() const { return roots_; }

 private:
  friend class World;
  std::string name_;
  int buildIndex_;
  std::vector<GameObject*> roots_;
};

}  // namespace curbside
