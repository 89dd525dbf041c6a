// Loading scenes from the build list: synchronous switches, keep-alive objects, async progress.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "probe.h"

namespace curbside::testing {
namespace {

namespace fs = std::filesystem;

// A content folder with a build list of small scenes, made fresh for each test.
class ContentFolder {
 public:
  // The process id keeps test programs running at the same time apart, and the counter keeps
  // folders made within one process apart, so no test sees files left by another.
  ContentFolder() {
    dir_ = fs::temp_directory_path() /
           ("curbside-scenes-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "prefabs");
  }
  ~ContentFolder() { fs::remove_all(dir_); }
  // Replaces any earlier file of that name, which tests use to swap a scene after the fixture
  // wrote it. The temporary stream closes at the end of the statement, so the text is in the file
  // before this returns. The parent folder must exist already; only scenes and prefabs are made.
  void write(const std::string& relative, const std::string& text) {
    std::ofstream(dir_ / relative) << text;
  }
  const fs::path& dir() const { return dir_; }

 private:
  static inline int counter_ = 0;
  fs::path dir_;
};

// Builds a flat scene of `count` objects named prefix0 to prefix(count-1), each with one Probe.
// The comma goes before each object but the first, so a count of 0 still gives valid JSON with an
// empty list.
std::string sceneWithObjects(const std::string& prefix, int count) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < count; ++i) {
    if (i) text += ",";
    text +=
        R"({"name": ")" + prefix + std::to_string(i) + R"(", "components": [{"type": "Probe"}]})";
  }
  return text + "]}";
}

class Scenes : public ::testing::Test {
 protected:
  // The probe type is registered and the files written before the engine is made over the folder.
  // Build indexes follow the order of the list: First is 0, Second 1, Big 2.
  Scenes() {
    registerProbe();
    content.write("build.json", R"({"scenes": [{"name": "First", "file": "scenes/first.json"},
                                                {"name": "Second", "file": "scenes/second.json"},
                                                {"name": "Big", "file": "scenes/big.json"}]})");
    content.write("scenes/first.json",
                  R"({"objects": [{"name": "One", "components": [{"type": "Probe"}]},
                                                        {"prefab": "Panel", "name": "Loading"}]})");
    content.write("scenes/second.json", R"({"objects": [{"name": "Two"}]})");
    content.write("scenes/big.json", sceneWithObjects("Obj", 10000));
    content.write("prefabs/Panel.json", R"({"objects": [{"name": "Panel", "children": [
        {"name": "Bar", "components": [{"type": "Probe", "other": "Panel"}]}]}]})");
    engine = std::make_unique<Engine>(EngineOptions{content.dir(), {}, true});
  }
  // Declared before the engine so that it is destroyed after it: the folder is still there while
  // the engine shuts down.
  ContentFolder content;
  std::unique_ptr<Engine> engine;
};

TEST_F(Scenes, SynchronousLoadReplacesTheSceneAtTheNextFrameAndKeepAliveObjectsSurvive) {
  ASSERT_TRUE(engine->scenes().loadNow(0));
  World& w = engine->world();
  EXPECT_EQ(engine->scenes().currentName(), "First");
  // The prefab's root is called Panel in its own file, but the scene places it as Loading, so the
  // copy's child is found under the new name.
  GameObject* bar = w.find("Loading/Bar");
  // Bar's "other" field says Panel, a name from inside the prefab. It must end up pointing at this
  // copy's root, not at a name to look up in the scene.
  ASSERT_NE(bar, nullptr) << "prefab copied in place";
  EXPECT_EQ(bar->getComponent<Probe>()->other.get(), w.find("Loading"))
      << "prefab references remapped";

  // Music is made while First is loaded and would go with it; One is the unprotected counterpart.
  // The Ref turns false once its object is destroyed, so it can be tested safely after the switch.
  GameObject& music = GameObject::create("Music");
  w.dontDestroyOnLoad(music);
  Ref<GameObject> one = w.find("One");
  ASSERT_TRUE(engine->scenes().loadScene("Second"));
  EXPECT_TRUE(one) << "the caller finishes its frame in the old scene";
  // The switch takes two frames to show: the first runs in the old scene and schedules the load at
  // its end, the second replaces the scene.
  engine->frame(1.0 / 60.0);
  EXPECT_TRUE(one) << "scheduled at the end of the frame";
  engine->frame(1.0 / 60.0);
  EXPECT_FALSE(one);
  EXPECT_EQ(engine->scenes().currentBuildIndex(), 1);
  EXPECT_NE(w.find("Two"), nullptr);
  EXPECT_NE(w.find("Music"), nullptr);

  LogCapture log;
  // An unknown name is refused at the call itself, so no frame has to run before the error line
  // appears.
  EXPECT_FALSE(engine->scenes().loadScene("Nowhere"));
  EXPECT_TRUE(log.contains("no scene named \"Nowhere\" in the build list"));
}

TEST_F(Scenes, AsyncProgressGrowsWithTheWorkAndHoldsAtPointNineUntilActivationIsAllowed) {
  // 10000 objects at 2500 a frame need about four frames of work, so eight frames leave several in
  // which the finished load is held.
  engine->scenes().asyncObjectsPerFrame = 2500;
  auto load = engine->scenes().loadSceneAsync("Big");
  ASSERT_TRUE(load);
  // Must be set before the first frame runs, or the load could activate as soon as its work is
  // done.
  load->allowSceneActivation = false;
  std::vector<float> seen;
  for (int i = 0; i < 8; ++i) {
    engine->frame(1.0 / 60.0);
    seen.push_back(load->progress());
  }
  // One frame covers about a quarter of the objects; a load that did all its work at once would
  // fail here.
  EXPECT_LT(seen[0], 0.5f);
  // Equal neighbours count as sorted, so the flat stretch at 0.9 passes while any step backwards
  // fails.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(engine->world().find("Obj0"), nullptr) << "not active while held";
  load->allowSceneActivation = true;
  engine->frame(1.0 / 60.0);
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_NE(engine->world().find("Obj9999"), nullptr);
  EXPECT_EQ(engine->scenes().currentName(), "Big");
}

TEST_F(Scenes, ABrokenBuildListOrSceneFileIsReportedAndNothingChanges) {
  // The engine already exists, but the scene file is read when the scene is loaded, so this
  // unregistered component type is met only by the load below.
  content.write("scenes/second.json",
                R"({"objects": [{"name": "Two", "components": [{"type": "Nope"}]}]})");
  ASSERT_TRUE(engine->scenes().loadNow(0));
  LogCapture log;
  engine->scenes().loadScene(1);
  // Two frames, as in a successful switch, so the load has really been tried when the current
  // scene is checked.
  engine->runFrames(2);
  EXPECT_EQ(engine->scenes().currentName(), "First");
  EXPECT_GE(log.countContaining("second.json"), 1);

  std::string error;
  EXPECT_FALSE(BuildList::parse(R"({"scenes": [{"name": "X", "file": "../../etc/passwd"}]})",
                                content.dir(), "build.json", error));
  EXPECT_NE(error.find("must lie inside"), std::string::npos);
  EXPECT_FALSE(
      BuildList::parse(R"({"scenes": [{"name": "X", "file": "a"}, {"name": "X", "file": "b"}]})",
                       content.dir(), "build.json", error));
  EXPECT_NE(error.find("used twice"), std::string::npos);
}

// Every reader of a scene file walks it once per level of children, so depth is refused first.
std::string nestedChildren(int levels) {
  // Each level opens an object and an array inside the outer pair, so the text opens 2 + 2 *
  // levels brackets: 64 for 31 levels, 82 for 40.
  std::string text = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text + "]}";
}

TEST_F(Scenes, FilesNestedPastTheLimitAreRefusedNamingFileAndPath) {
  content.write("build.json", R"({"scenes": [{"name": "Deep", "file": "scenes/deep.json"},
                                              {"name": "Holder", "file": "scenes/holder.json"},
                                              {"name": "Fine", "file": "scenes/fine.json"}]})");
  content.write("scenes/deep.json", nestedChildren(100000));
  // This scene is shallow itself; the refusal has to come from the prefab file it names.
  content.write("scenes/holder.json", R"({"objects": [{"prefab": "Deep"}]})");
  content.write("prefabs/Deep.json", nestedChildren(40));
  content.write("scenes/fine.json", nestedChildren(31));
  engine = std::make_unique<Engine>(EngineOptions{content.dir(), {}, true});
  const std::string path = "under /objects/0/children/0/children/0/";
  {
    LogCapture log;
    EXPECT_FALSE(engine->scenes().loadNow(0));
    EXPECT_EQ(log.countContaining("deep.json: JSON nests deeper than 64"), 1) << "a scene file";
    EXPECT_GE(log.countContaining(path), 1);
  }
  {
    LogCapture log;
    EXPECT_FALSE(engine->scenes().loadNow(1));
    EXPECT_GE(log.countContaining("Deep.json: JSON nests deeper than 64"), 1) << "a prefab file";
    EXPECT_GE(log.countContaining(path), 1);
  }
  EXPECT_TRUE(engine->scenes().loadNow(2)) << "62 levels are within the limit";

  std::string error;
  // The opening text is 12 bytes long and already two levels deep. Fourteen more brackets reach
  // level 16 at bytes 12 to 25, so the bracket at byte 26 is the first one too deep.
  const std::string deepList = R"({"scenes": [)" + std::string(100000, '[') + "]}";
  EXPECT_FALSE(BuildList::parse(deepList, content.dir(), "build.json", error));
  EXPECT_NE(error.find("build.json: JSON nests deeper than 16 at byte 26, under /scenes/0/0"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace curbside::testing
