// The promotion feed against a loopback server: reading the feed, tiles, panels and rotation.
#include "game/services/promo_feed.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "engine/net/fetch_service.h"
#include "engine/platform/application.h"
#include "engine/render/sprite.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/register_game_types.h"
#include "game/services/services_types.h"
#include "tests/engine/net/test_images.h"

namespace curbside {
namespace {

using namespace std::chrono_literals;

// Plays the promotion feed end to end: a local HTTP server hands out feed bodies and pictures, the
// engine downloads them, and the tests read the tiles, panels, log lines and opened addresses that
// result. A test first tells the server what to serve, then builds a controller and its panels,
// and calls settle to let the downloads arrive before it checks anything. The server answers on
// its own threads, so its tables are guarded by a mutex, while the game objects are touched from
// the test's thread. The parser is also tested by itself, without server or engine.
constexpr const char* kOwnId = "https://games.example/curbside";

// Serves fixed bodies by path; anything else is a 404. A held path answers only once released.
class FeedServer {
 public:
  FeedServer() {
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // The wait gives up the mutex while it sleeps, so the test can still call serve, hold and
      // release. The body is looked up only afterwards, so one served while the path was held is
      // the one sent.
      released_.wait(lock, [&] { return !held_.contains(req.path); });
      auto it = bodies_.find(req.path);
      if (it == bodies_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second.first, it->second.second);
    });
    // Tells HTTP clients that honour this variable to reach the loopback address directly, even
    // where the environment sets a proxy.
    setenv("no_proxy", "127.0.0.1", 1);
    // Binding to a free port comes before the thread starts, so url has the real port number and
    // no fixed port can clash with another program.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~FeedServer() {
    // Must come first: a handler still waiting on a held path would never finish, and the server
    // could not wind down for the join.
    release();
    server_.stop();
    thread_.join();
  }
  void serve(const std::string& path, std::string body, std::string type = "application/json") {
    std::lock_guard lock(mutex_);
    bodies_[path] = {std::move(body), std::move(type)};
  }
  void hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert(path);
  }
  void release() {
    {
      // The inner block drops the mutex before the notification, so woken handlers can take it at
      // once.
      std::lock_guard lock(mutex_);
      held_.clear();
    }
    released_.notify_all();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::set<std::string> held_;
  std::map<std::string, std::pair<std::string, std::string>> bodies_;
  int port_ = 0;
  std::thread thread_;
};

// Builds one feed record as JSON text. Nothing is escaped, so the arguments must not contain
// quotes or backslashes; status is written as a bare true or false, since the parser refuses a
// string there.
std::string record(const std::string& thumb, const std::string& id, bool status) {
  return "{\"thumbnail_url\": \"" + thumb + "\", \"bundleId\": \"" + id +
         "\", \"status\": " + (status ? "true" : "false") + "}";
}

class PromoFeedTest : public ::testing::Test {
 protected:
  PromoFeedTest() : engine(EngineOptions{{}, {}, true}) {
    registerUiTypes();
    registerServicesTypes();
    installApplication(engine);
    Application::setIdentifier(kOwnId);
    installFetch(engine);
    // Static game state outlives a test's engine, so it is reset here and again in the destructor,
    // whose body runs while the engine member still exists.
    resetGameStatics();
    server.serve("/a.png", test::makePng(4, 3), "image/png");
    server.serve("/b.png", test::makePng(2, 2), "image/png");
  }
  ~PromoFeedTest() override { resetGameStatics(); }

  // A tile template as the scene holds it: inactive, under the controller.
  InGamePromotion& makeController(const std::string& feedPath) {
    // The address and the template are set only after addComponent returns, so they must be in
    // place before the first frame, when the controller starts to use them. Calling settle or
    // engine.frame earlier would start it without them.
    GameObject& holder = GameObject::create("InGamePromotion Controller");
    GameObject& tile = GameObject::create("Tile", &holder.transform());
    tile.addComponent<Image>();
    tile.addComponent<Button>();
    tile.addComponent<CanvasGroup>();
    tile.addComponent<ItemGame>();
    tile.setActive(false);
    auto& feed = holder.addComponent<InGamePromotion>();
    feed.url = server.url(feedPath);
    feed.item_Game = &tile;
    return feed;
  }
  // A panel with three children of its own and a hidden canvas group.
  ItemPromotionGame& makePanel(PromotionType mode) {
    // The three children give the panel an order of its own, which shows whether a copied tile is
    // put before or after them.
    GameObject& panel = GameObject::create("Panel");
    for (const char* name : {"Frame", "Title", "Close"})
      GameObject::create(name, &panel.transform());
    auto& group = panel.addComponent<CanvasGroup>();
    // Starts at 0 so that a later alpha of 1 can only come from the panel showing itself.
    group.alpha = 0;
    auto& promo = panel.addComponent<ItemPromotionGame>();
    promo.mode = mode;
    promo.parent = &group;
    return promo;
  }
  // Frames until every download has been handed over, then one more so starts have run.
  void settle() {
    engine.frame(1.0 / 60);
    // Waits at most 5 s of real time, since the downloads run beside the frames and not on game
    // time.
    ASSERT_TRUE(FetchService::current().waitIdle(5s));
    engine.frame(1.0 / 60);
  }
  void runSeconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine.frame(1.0 / 60);
  }
  static float alphaOf(const Ref<GameObject>& tile) {
    return tile->getComponent<CanvasGroup>()->alpha;
  }
  int logged(const std::string& line) const {
    int count = 0;
    // Counts lines equal to the whole text, unlike countContaining, which looks for a part; each
    // comparison adds 1 or 0.
    for (const LogLine& entry : log.lines()) count += entry.text == line;
    return count;
  }

  // Members are destroyed in reverse order: the engine goes first, while the server can still
  // answer it, and the log capture last, so it covers the whole life of both.
  LogCapture log;
  FeedServer server;
  Engine engine;
};

TEST(PromotionFeedReader, ReadsRecordsAndRefusesOtherShapes) {
  // Keys match in any letter case, unknown keys such as "extra" are skipped, and missing fields
  // keep their defaults.
  FeedParseResult read = parsePromotionFeed(
      R"([{"THUMBNAIL_URL": "t1", "BundleID": "b1", "Status": true, "extra": [1]},
          {"bundleId": "b2"}])");
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].thumbnail_url, "t1");
  EXPECT_EQ(read.records[0].bundleId, "b1");
  EXPECT_TRUE(read.records[0].status);
  EXPECT_EQ(read.records[1].thumbnail_url, "");
  EXPECT_FALSE(read.records[1].status) << "a missing status reads as false";

  std::string tooMany = "[";
  // The loop includes its upper bound, so the list holds one record more than the limit; a limit
  // of 2 would give [{},{},{}].
  for (std::size_t i = 0; i <= kMaxPromotedGames; ++i) tooMany += (i ? ",{}" : "{}");
  tooMany += "]";
  struct Case {
    std::string body, reason;
  };
  // Records are numbered from 0 in the messages: in the fourth case record 0 is fine and the error
  // names record 1.
  for (const Case& c : {Case{"<html>", "not JSON"}, Case{R"({"bundleId": "x"})", "list of records"},
                        Case{"[1]", "record 0 is not an object"},
                        Case{R"([{}, {"status": "yes"}])", "record 1: \"status\""},
                        Case{R"([{"bundleId": 7}])", "\"bundleId\" is not a string"},
                        Case{"[[[[[[[[[[]]]]]]]]]]", "not JSON"}, Case{tooMany, "more than"}}) {
    FeedParseResult bad = parsePromotionFeed(c.body);
    EXPECT_FALSE(bad.ok()) << c.body;
    EXPECT_NE(bad.error.find(c.reason), std::string::npos) << c.body << " -> " << bad.error;
    // One bad record discards the whole feed, including the good records read before it.
    EXPECT_TRUE(bad.records.empty());
  }
}

TEST_F(PromoFeedTest, BuildsTilesExceptTheGamesOwnAndShowsAStaticPanel) {
  const std::string other = "https://games.example/CURBSIDE";  // differs from ours only in case
  server.serve("/feed", "[" + record(server.url("/a.png"), kOwnId, true) + "," +
                            record(server.url("/a.png"), other, true) + "," +
                            record(server.url("/b.png"), "https://games.example/dim", false) + "]");
  InGamePromotion& feed = makeController("/feed");
  ItemPromotionGame& panel = makePanel(PromotionType::Static);
  settle();

  EXPECT_EQ(logged("Else of IF Condition"), 1);
  ASSERT_TRUE(feed.YesDownloaded);
  // Three records give two tiles: the one with the game's own id is left out. The comparison is
  // case-sensitive, so the id ending in CURBSIDE counts as another game. A false status does not
  // keep a record from getting a tile.
  ASSERT_EQ(feed.ref_games.size(), 2u);
  EXPECT_EQ(feed.ref_games[0]->transform().parent(), &feed.transform());
  // The first thumbnail is the whole 4 x 3 picture with its pivot at the bottom left.
  const std::string spriteName = feed.ref_games[0]->getComponent<Image>()->sprite;
  Sprite* sprite = engine.assets().find<Sprite>(spriteName);
  ASSERT_NE(sprite, nullptr) << spriteName;
  EXPECT_EQ(sprite->rect.width, 4);
  EXPECT_EQ(sprite->rect.height, 3);
  EXPECT_EQ(sprite->pivot.x, 0);
  // Each thumbnail needs a sprite name of its own, or the second picture would replace the first
  // on both tiles.
  EXPECT_NE(spriteName, feed.ref_games[1]->getComponent<Image>()->sprite);

  // Only the tile with status set is ever picked; it goes behind the panel's own children.
  EXPECT_EQ(panel.parent->alpha, 0) << "shown only after a tenth of a second";
  runSeconds(0.2);
  ASSERT_TRUE(panel.game);
  EXPECT_EQ(panel.game->getComponent<ItemGame>()->myData.bundleId, other);
  // Child 0 is drawn before its siblings, so the panel's frame, title and close button stay on top
  // of the tile.
  EXPECT_EQ(&panel.transform().child(0).gameObject(), panel.game.get());
  EXPECT_EQ(panel.parent->alpha, 1);
  EXPECT_EQ(panel.game->getComponent<CanvasGroup>()->alpha, 1);
  // One call would prove little, so the pick is repeated to show that the tile without status
  // stays out.
  for (int i = 0; i < 20; ++i) EXPECT_NE(feed.GetItemGame(), feed.ref_games[1].get());

  // A click on the copy opens its game; a closed panel no longer catches touches.
  panel.game->getComponent<Button>()->onClick.invoke();
  // The bundle id serves as the address to open, and the service records it, which lets the test
  // read it back.
  EXPECT_EQ(Application::service().urls().recorded(), std::vector<std::string>{other});
  panel.OnExit();
  EXPECT_EQ(panel.parent->alpha, 0);
  EXPECT_FALSE(panel.parent->blocksRaycasts);
}

TEST_F(PromoFeedTest, BodiesWithoutRecordsLeaveNoTiles) {
  server.serve("/zero", "0", "text/plain");
  server.serve("/html", "<html>sorry</html>", "text/html");
  server.serve("/object", R"({"games": []})");
  struct Case {
    const char* path;
    const char* line;
  };
  for (const Case& c : {Case{"/zero", "Inside IF Condition"}, Case{"/html", "ignored: not JSON"},
                        Case{"/object", "ignored: expected a list"},
                        Case{"/missing", "Promotion feed unavailable"}}) {
    // Each case counts its log lines from zero, so a message left by the case before cannot
    // satisfy this one.
    log.clear();
    InGamePromotion& feed = makeController(c.path);
    settle();
    EXPECT_TRUE(feed.ref_games.empty()) << c.path;
    EXPECT_FALSE(feed.YesDownloaded) << c.path;
    EXPECT_EQ(log.countContaining(c.line), 1) << c.path;
    // Destruction is queued, so the frame below carries it out before the next case makes its own
    // controller.
    engine.world().destroy(feed.gameObject());
    engine.frame(1.0 / 60);
  }
}

TEST_F(PromoFeedTest, AMissingThumbnailKeepsEveryPanelHidden) {
  // The request itself succeeds, but the body is not a PNG, so the failure comes from the picture
  // and not from a missing path.
  server.serve("/not-png", "GIF89a", "image/gif");
  server.serve("/feed", "[" + record(server.url("/a.png"), "https://x.example/1", true) + "," +
                            record(server.url("/not-png"), "https://x.example/2", true) + "]");
  InGamePromotion& feed = makeController("/feed");
  ItemPromotionGame& panel = makePanel(PromotionType::Static);
  settle();
  // A static panel shows itself after a tenth of a second, so half a second is long enough to
  // prove that it stays hidden.
  runSeconds(0.5);
  // Both records still get a tile, but only one entry reaches tocheck; the panels stay hidden
  // while the two counts differ.
  EXPECT_EQ(feed.ref_games.size(), 2u);
  EXPECT_EQ(feed.tocheck.size(), 1u);
  EXPECT_EQ(log.countContaining("WWW Error: "), 1);
  EXPECT_FALSE(panel.game);
  EXPECT_EQ(panel.parent->alpha, 0);
}

TEST_F(PromoFeedTest, RotationShowsOneTileAtATimeAndStandsStillAtTimeScaleZero) {
  server.serve("/feed", "[" + record(server.url("/a.png"), "https://x.example/1", true) + "," +
                            record(server.url("/b.png"), "https://x.example/2", false) + "]");
  InGamePromotion& feed = makeController("/feed");
  ItemPromotionGame& panel = makePanel(PromotionType::Dynamic);
  settle();
  // Rotation takes in every tile, also the second one, whose status is false; status matters only
  // for the static pick.
  ASSERT_EQ(panel.games.size(), 2u);
  EXPECT_EQ(panel.games[1]->getComponent<Image>()->sprite,
            feed.ref_games[1]->getComponent<Image>()->sprite)
      << "copies keep the picture";
  auto shown = [&](const std::vector<Ref<GameObject>>& tiles) {
    std::vector<float> alphas;
    for (const auto& tile : tiles) alphas.push_back(alphaOf(tile));
    return alphas;
  };
  EXPECT_EQ(shown(panel.games), (std::vector<float>{1, 0}));
  EXPECT_FALSE(panel.games[1]->getComponent<CanvasGroup>()->blocksRaycasts);
  // A tile stays for 3 s. The extra 0.1 s puts this check and the later ones just past a switch,
  // so one frame more or less does not change the result.
  runSeconds(3.1);
  EXPECT_EQ(shown(panel.games), (std::vector<float>{0, 1}));
  EXPECT_EQ(shown(feed.ref_games), (std::vector<float>{0, 1}));

  GameClock::setTimeScale(0);
  // Longer than one turn, so a rotation running on real time would have moved on.
  runSeconds(4);
  EXPECT_EQ(shown(panel.games), (std::vector<float>{0, 1}));
  GameClock::setTimeScale(1);
  runSeconds(3);
  EXPECT_EQ(shown(panel.games), (std::vector<float>{1, 0})) << "round again from the first";

  // Off and on again starts the controller's own rotation over at the first tile.
  runSeconds(3);
  EXPECT_EQ(shown(feed.ref_games), (std::vector<float>{0, 1}));
  feed.setEnabled(false);
  // No frame runs between this and the check, so the restart has to happen inside the enabling
  // call itself.
  feed.setEnabled(true);
  EXPECT_EQ(shown(feed.ref_games), (std::vector<float>{1, 0}));
  // The controller logs this line on being enabled, once at first and once again here; the other
  // line belongs to the single disabling.
  EXPECT_EQ(logged("EEEEEEEEEEEEEEEEEEEEEEEEEEEEE"), 2);
  EXPECT_EQ(logged("DDDDDDDDDDDDDDDDDDDDDDDDDDDD"), 1);
}

TEST_F(PromoFeedTest, ALatePanelWaitsForAdsCallAgain) {
  server.serve("/feed", "[" + record(server.url("/a.png"), "https://x.example/1", true) + "]");
  InGamePromotion& feed = makeController("/feed");
  settle();
  ItemPromotionGame& late = makePanel(PromotionType::Dynamic);
  // The feed has already told its panels by now, so starting late gives this one no tiles.
  engine.frame(1.0 / 60);
  EXPECT_TRUE(late.games.empty());
  feed.AdsCallAgain();
  EXPECT_EQ(late.games.size(), 1u);
  feed.AdsCallAgain();
  // Init adds copies to the ones already there: one tile in the feed and two calls make two
  // entries.
  EXPECT_EQ(late.games.size(), 2u) << "every call runs Init again";

  // A panel whose object is gone is dropped instead of called.
  engine.world().destroy(late.gameObject());
  // Lets the queued destruction take effect, so that the next call finds the subscriber gone and
  // removes it from the list.
  engine.frame(1.0 / 60);
  feed.AdsCallAgain();
  EXPECT_EQ(feed.subscriberCount(), 0u);
}

TEST_F(PromoFeedTest, TestScreenPicksUpTheControllersFirstChildren) {
  server.serve("/feed", "[" + record(server.url("/a.png"), "https://x.example/1", true) + "," +
                            record(server.url("/b.png"), "https://x.example/2", true) + "]");
  // The feed answers only after the screen has looked for it, however the threads are scheduled.
  server.hold("/feed");
  InGamePromotion& feed = makeController("/feed");
  auto& screen = GameObject::create("Test").addComponent<myscript>();
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  // The screen has looked at the controller and found no tiles yet, which is the state it has to
  // recover from.
  EXPECT_GE(logged("%%%%%%%%%%%%%%%%%%%%%%%%%%%"), 1);
  EXPECT_FALSE(screen.chk);
  server.release();
  settle();
  engine.frame(1.0 / 60);
  EXPECT_TRUE(screen.chk);
  EXPECT_EQ(logged("$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$2"), 1);
  // The controller's children are the inactive template first, then the two tiles, which makes
  // three.
  ASSERT_EQ(screen.Array.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(screen.Array[i].get(), &feed.transform().child(i).gameObject());
}

}  // namespace
}  // namespace curbside
