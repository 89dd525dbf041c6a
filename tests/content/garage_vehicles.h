// The six garage vehicles as the planner sees them, read from the content folder the way the
// gameplay scene puts them together: each one's tuning file and its body's box collider.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/gameplay/level_table.h"
#include "game/gameplay/path_planner.h"
#include "game/vehicle/vehicle_data.h"

namespace curbside::testing {

struct GarageVehicle {
  std::string data;  // the tuning file's name
  PlannerVehicle planner;
};

// Slot order, as the garage counts them; empty with `error` set when the content does not read.
inline std::vector<GarageVehicle> garageVehicles(const std::string& contentDir,
                                                 std::string& error) {
  std::ifstream in(contentDir + "/scenes/gameplay.json");
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  std::vector<GarageVehicle> out;
  std::vector<const nlohmann::json*> stack{&scene};
  const nlohmann::json* holder = nullptr;
  while (!stack.empty() && !holder) {
    const nlohmann::json* node = stack.back();
    stack.pop_back();
    if (node->is_object() && node->value("name", "") == "PlayerHolder") holder = node;
    if (node->is_structured())
      for (const auto& child : *node) stack.push_back(&child);
  }
  if (!holder || !holder->contains("children")) {
    error = "gameplay.json: no PlayerHolder with vehicles";
    return {};
  }
  for (const nlohmann::json& car : (*holder)["children"]) {
    std::string data;
    float width = 0, length = 0;
    for (const nlohmann::json& c : car.value("components", nlohmann::json::array())) {
      if (c.value("type", "") == "VehicleController") data = c.value("data", "");
      if (c.value("type", "") == "BoxCollider") {
        width = c["size"][0].get<float>();
        length = c["size"][2].get<float>();
      }
    }
    std::shared_ptr<VehicleData> tuning =
        VehicleData::load(contentDir + "/vehicles/" + data + ".json", error);
    if (!tuning) return {};
    out.push_back({data, PlannerVehicle::from(*tuning, width, length)});
  }
  return out;
}

// The level table read from its text as the game reads it, and every course checked now.
inline std::shared_ptr<LevelTable> levelTable(const std::string& contentDir, std::string& error) {
  const std::string file = contentDir + "/levels/courses.json";
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto table = LevelTable::fromText(std::move(text), file, error);
  if (table && !table->checkAll(error)) return nullptr;
  return table;
}

// Every course of a table that checkAll passed, in level order.
inline std::vector<LevelCourse> allCourses(const LevelTable& table) {
  std::vector<LevelCourse> courses;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (const LevelCourse* course = table.course(static_cast<std::int32_t>(i)))
      courses.push_back(*course);
  return courses;
}

// The largest body of the garage, which has the hardest time of every course.
inline const GarageVehicle* largest(const std::vector<GarageVehicle>& vehicles) {
  const GarageVehicle* best = nullptr;
  for (const GarageVehicle& v : vehicles)
    if (!best || v.planner.length * v.planner.width > best->planner.length * best->planner.width)
      best = &v;
  return best;
}

}  // namespace curbside::testing
