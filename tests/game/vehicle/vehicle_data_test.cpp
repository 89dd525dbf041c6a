// Vehicle tuning files: the six shipped vehicles, faulty files, and scene files that place a
// vehicle by name.
#include "game/vehicle/vehicle_data.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/log.h"
#include "game/vehicle/chase_camera.h"
#include "vehicle_fixture.h"

namespace curbside::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Vehicle settings are followed from JSON text to a car standing in a scene. The shipped files are
// loaded first and compared with each other. The DataFiles fixture then writes its own files to a
// temporary folder, spoiling one field at a time, and checks that loading gives null and an error
// naming the file and the field. The last test uses that same folder as the engine's content root,
// so a scene can name a vehicle by its file name without the extension, and the same error text
// must reach the log.
const char* const kVehicles[] = {"hatchback", "pickup", "van", "suv", "coupe", "sports"};

TEST(VehicleData, TheSixVehiclesLoadAndDiffer) {
  std::set<std::string> names;
  std::set<float> topSpeeds, masses;
  for (const char* file : kVehicles) {
    auto data = contentVehicle(file);
    names.insert(data->displayName);
    topSpeeds.insert(data->topSpeed());
    masses.insert(data->mass);
    EXPECT_LT(data->centerOfMass.y, data->wheelRadius + 0.1f) << file << ": keep the weight low";
  }
  // Sets drop duplicates, so six entries mean that no two vehicles share a name or a top speed.
  // Masses may have one matching pair.
  EXPECT_EQ(names.size(), 6u);
  EXPECT_EQ(topSpeeds.size(), 6u);
  EXPECT_GE(masses.size(), 5u);
}

class DataFiles : public ::testing::Test {
 public:
  // The process id and the test's name go into the folder name, so tests running at the same time
  // in separate processes do not overwrite or delete each other's files.
  DataFiles()
      : dir_(fs::temp_directory_path() /
             ("curbside-vehicles-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(dir_ / "vehicles");
  }
  ~DataFiles() override { fs::remove_all(dir_); }

  // A valid file with one top-level field replaced (or removed, for a null value).
  std::string withField(const std::string& key, const nlohmann::json& value) {
    // Every case starts from these values, so they must stay valid together, or a case would fail
    // for a reason other than its own. For example, travel 0.2 is within restLength 0.3, and only
    // the case that sets 0.5 breaks that rule.
    nlohmann::json doc = nlohmann::json::parse(R"({
      "name": "Test", "speed": 0.5, "power": 0.5, "handling": 0.5, "mass": 1200,
      "wheelRadius": 0.35, "wheelbase": 2.6, "trackWidth": 1.6, "centerOfMass": [0, 0.3, 0],
      "suspension": {"restLength": 0.3, "stiffness": 30, "compression": 3.3,
                     "relaxation": 4.4, "travel": 0.2}})");
    // An empty key leaves the document untouched and ignores the value; this is how the valid file
    // is made.
    if (key.empty()) return doc.dump();
    nlohmann::json* target = &doc;
    std::string field = key;
    // The prefix with its dot is 11 characters long, so "suspension.travel" edits "travel" inside
    // the nested object. Plain "suspension" has no dot and replaces the whole object.
    if (key.rfind("suspension.", 0) == 0) {
      target = &doc["suspension"];
      field = key.substr(11);
    }
    if (value.is_null())
      target->erase(field);
    else
      (*target)[field] = value;
    return doc.dump();
  }
  fs::path write(const std::string& name, const std::string& text) {
    fs::path file = dir_ / "vehicles" / (name + ".json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a caller loads it.
    std::ofstream(file) << text;
    return file;
  }

  fs::path dir_;
};

TEST_F(DataFiles, FaultsAreNamedByFileAndField) {
  struct Case {
    std::string key;
    nlohmann::json value;
    std::string message;
  };
  const Case cases[] = {
      {"power", nullptr, "power: missing (expected a number in 0..1)"},
      {"speed", 1.5, "speed: expected a number in 0..1, found number 1.5"},
      {"mass", "heavy", "mass: expected a number in 100..20000, found string \"heavy\""},
      {"topSpeed", 30, "topSpeed: unknown field"},
      {"name", "", "name: expected a non-empty string"},
      {"centerOfMass", {0, 1}, "centerOfMass: expected [x, y, z]"},
      {"centerOfMass", {2, 0.3, 0}, "centerOfMass: must lie between the wheels"},
      {"suspension", 3, "suspension: expected an object, found number 3"},
      {"suspension.stiffness", 0,
       "suspension.stiffness: expected a number in 5..200, found number 0"},
      {"suspension.spring", 1, "suspension.spring: unknown field"},
      {"suspension.travel", 0.5, "suspension.travel: must not exceed restLength"},
      {"grip", -1, "grip: expected a number in 0.2..5"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same bad.json.
    fs::path file = write("bad", withField(c.key, c.value));
    std::string error;
    EXPECT_EQ(VehicleData::load(file, error), nullptr) << c.key;
    // Only the start is compared, so a case may leave off the tail of a message, but the path and
    // then the field must come first.
    EXPECT_THAT(error, ::testing::StartsWith(file.string() + ": " + c.message)) << c.key;
  }
  std::string error;
  EXPECT_NE(VehicleData::load(write("good", withField("", nullptr)), error), nullptr) << error;
  // These faults come before any field is looked at: text cut off midway, valid JSON that is not
  // an object, and a file that does not exist. The error string is reused, and since each check
  // looks for a different file name, a message left from the load before would not pass.
  EXPECT_EQ(VehicleData::load(write("broken", "{\"name\": "), error), nullptr);
  EXPECT_THAT(error, HasSubstr("broken.json"));
  EXPECT_EQ(VehicleData::load(write("list", "[1, 2]"), error), nullptr);
  EXPECT_THAT(error, HasSubstr("list.json: expected an object of vehicle settings"));
  EXPECT_EQ(VehicleData::load(dir_ / "vehicles" / "missing.json", error), nullptr);
  EXPECT_THAT(error, HasSubstr("missing.json"));
}

TEST_F(DataFiles, SceneFilesPlaceAVehicleByItsDataName) {
  write("runabout", withField("mass", 900));
  write("faulty", withField("speed", "fast"));
  std::ofstream(dir_ / "build.json") << R"({"scenes": []})";
  registerVehicleTypes();
  Engine engine(EngineOptions{dir_, {}, true});
  installInput(engine);
  installUi(engine);
  installPhysics(engine);
  installVehicleKit(engine);
  // The ground box is 1 high and centred at -0.5, so its top is at y = 0 and wheel heights can be
  // compared directly with the wheel radius. Two of the four wheel models are null, which the
  // loader must accept.
  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
      {"name": "Car", "tag": "Player", "components": [
         {"type": "Rigidbody"},
         {"type": "BoxCollider", "size": [1.7, 0.9, 3.7], "center": [0, 0.85, 0]},
         {"type": "VehicleController", "enabled": false, "data": "runabout",
          "wheels": ["Car/FrontLeft", "Car/FrontRight", null, null]}],
       "children": [{"name": "FrontLeft"}, {"name": "FrontRight"}]},
      {"name": "Camera", "components": [{"type": "ChaseCamera", "target": "Car",
                                         "distance": 3, "height": 10}]}]})",
                                           "Level"));
  VehicleController* car = VehicleKit::findVehicleController();
  ASSERT_NE(car, nullptr);
  EXPECT_FALSE(car->isEnabled());
  EXPECT_EQ(car->tuning().displayName, "Test");
  // The scene gives the Rigidbody no mass; 900 comes from runabout.json.
  EXPECT_EQ(car->body()->mass, 900);
  ASSERT_NE(ChaseCamera::instance(), nullptr);
  EXPECT_EQ(ChaseCamera::instance()->target.get(), &car->transform());
  // Control is still disabled here, yet the wheel models must be placed: the front left one at
  // half the track, x = -0.8, and at the wheel radius, y = 0.35.
  engine.runFrames(30);
  const Transform& wheel = *car->transform().find("FrontLeft");
  EXPECT_NEAR(wheel.localPosition().x, -car->tuning().trackWidth / 2, 1e-3f);
  EXPECT_NEAR(wheel.localPosition().y, car->tuning().wheelRadius, 0.02f) << "wheel on the ground";
  EXPECT_EQ(VehicleKit::enableVehicleController(), car);
  EXPECT_TRUE(car->isEnabled());

  // Capture starts after the good scene has loaded, so the counts cover only the two failing
  // loads.
  LogCapture log;
  EXPECT_FALSE(engine.scenes().loadFromText(R"({"objects": [{"name": "Car", "components": [
      {"type": "Rigidbody"}, {"type": "VehicleController", "data": "faulty"}]}]})",
                                            "Bad"));
  // The scene's field and asset name come first, followed by the loader's own message with its
  // path and field, and the whole is logged just once.
  EXPECT_EQ(
      log.countContaining("field \"VehicleController.data\": unknown asset \"faulty\": " +
                          (dir_ / "vehicles").string() +
                          "/faulty.json: speed: expected a number in 0..1, found string \"fast\""),
      1);
  EXPECT_FALSE(engine.scenes().loadFromText(R"({"objects": [{"name": "Car", "components": [
      {"type": "VehicleController", "data": "../pickup"}]}]})",
                                            "Sneaky"));
  EXPECT_EQ(log.countContaining("unknown asset \"../pickup\""), 1);
}

}  // namespace
}  // namespace curbside::testing
