// Reading and checking the level table.
#include "game/gameplay/level_table.h"

#include <algorithm>
#include <cmath>

#include "engine/core/bounded_json.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/render/assets_install.h"
#include "engine/scene/engine.h"
#include "engine/scene/json_field_reader.h"
#include "engine/scene/named_enum_traits.h"
#include "game/gameplay/course_checks.h"

namespace curbside {
namespace {

// Turns a JSON level table into courses, in two stages when it starts from text. index() splits
// the text into one span per course and parses just the summary fields; slot() parses and checks a
// course's span when it is first asked for, then keeps the course or its error. Text that index()
// cannot split goes through fromJson(), which decodes each course at once and leaves no span to
// read later. Both routes share readSummary() and decodeCourse(), so a field's rules are the same
// on either. slots_ changes after loading, so it is reached under mutex_.
constexpr const char* kGoalNames[] = {"park", "spot"};
// The order must match PieceKind, since named() casts the array index to the enum: "cone" at index
// 2 becomes PieceKind::cone. The goal and archetype names depend on their enums in the same way.
constexpr const char* kPieceNames[] = {"wall",       "parked", "cone",     "hazard",  "hurdle",
                                       "pickup",     "finish", "road",     "traffic", "kerb",
                                       "pavement",   "paint",  "island",   "dock",    "gate_turn",
                                       "gate_slide", "walker", "crossing", "ring"};
constexpr const char* kArchetypeNames[] = {"forward_bay", "reverse_bay",      "parallel",
                                           "angled_bay",  "garage",           "three_point",
                                           "slalom",      "barrier_gates",    "hazard_corridor",
                                           "timed_spot",  "crossing_traffic", "moving_obstacles"};
constexpr float kExtent = LevelTable::kCourseExtent;
// Checked both by readCourse() and by index(), so a new course field has to be added here before
// either will accept it.
constexpr std::initializer_list<const char*> kCourseFields = {
    "timeLimit", "objective", "start", "goal", "pieces", "route", "archetypes", "difficulty"};
// Must hold each field readSummary() reads: index() copies only these into its small object, and
// one left out would look absent from the file.
constexpr const char* kSummaryFields[] = {"timeLimit", "objective", "start"};
// The root object is one level deep, the "levels" array two, so a course nests two less.
constexpr int kCourseDepth = LevelTable::kMaxDepth - 2;

// Exact, case-sensitive match; `out` keeps its old value when the name is unknown. E{} serves only
// to pick the enumNames() overload.
template <class E>
bool named(const std::string& name, E& out) {
  std::span<const char* const> names = enumNames(E{});
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (name == names[i]) {
      out = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

// Joins the names for error messages, for example "park, spot" for GoalKind.
template <class E>
std::string knownNames() {
  std::string known;
  for (const char* n : enumNames(E{})) known += (known.empty() ? "" : ", ") + std::string(n);
  return known;
}

// Looks the name up only while the reader has no fault, so a missing or mistyped "kind" is not
// also reported as an unknown name.
template <class E>
bool readKind(JsonFieldReader& reader, E& out) {
  std::string name;
  reader.text("kind", name);
  if (!reader.ok()) return false;
  if (named(name, out)) return true;
  return reader.fail("kind", "expected one of " + knownNames<E>() + ", found \"" + name + "\"");
}

// What a piece measures when the table leaves its size out.
Vector3 defaultSize(PieceKind kind) {
  switch (kind) {
    case PieceKind::wall:
      return {1, 1, 1};
    case PieceKind::parked:
      return {1.8f, 1.5f, 4.4f};
    case PieceKind::cone:
      return {0.4f, 0.7f, 0.4f};
    case PieceKind::hazard:
      return {4, 0.05f, 4};
    case PieceKind::hurdle:
      return {4, 1.1f, 0.15f};
    case PieceKind::pickup:
      return {0.8f, 0.8f, 0.8f};
    case PieceKind::finish:
      return {4, 0.02f, 0.4f};
    case PieceKind::road:
      return {8, 0.02f, 8};
    case PieceKind::traffic:
      return {1.8f, 1.5f, 60};
    case PieceKind::kerb:
      return {0.3f, 0.15f, 4};
    case PieceKind::pavement:
      return {2, 0.12f, 4};
    case PieceKind::paint:
      return {0.12f, 0.01f, 5};
    case PieceKind::island:
      return {8, 0.4f, 8};
    case PieceKind::dock:
      return {6, 1.2f, 2};
    case PieceKind::gate_turn:
      return {4, 0.9f, 0.3f};
    case PieceKind::gate_slide:
      return {2, 1, 0.6f};
    case PieceKind::walker:
      return {0.5f, 1.7f, 8};
    case PieceKind::crossing:
      return {1.8f, 1.5f, 40};
    case PieceKind::ring:
      return {14, 1.5f, 14};
  }
  // Reached only by a value outside the enumerators; each kind named() can give has a case above.
  return {1, 1, 1};
}

// "<file>: levels[2].pieces[0]: what, found ..." for an entry that is not what it should be;
// `prefix` is the entry's path with its trailing dot.
bool fail(std::string& error, const std::string& file, const std::string& prefix,
          const std::string& what, const nlohmann::json& found) {
  error = file + ": " + prefix.substr(0, prefix.size() - 1) + ": " + what + ", found " +
          describeJson(found);
  return false;
}

void readPose(JsonFieldReader& reader, GroundPose& pose) {
  reader.vector("at", pose.at, kExtent);
  reader.number("heading", pose.heading, -360, 360, false);
}

bool readPiece(const nlohmann::json& node, const std::string& file, const std::string& prefix,
               CoursePiece& piece, std::string& error) {
  if (!node.is_object()) return fail(error, file, prefix, "expected an object", node);
  JsonFieldReader reader(node, file, prefix, error);
  reader.onlyKnown({"kind", "at", "heading", "size", "speed", "travel", "every"});
  readKind(reader, piece.kind);
  readPose(reader, piece.pose);
  // Needs the kind read first, and has to come before "size" is read so that a size in the table
  // replaces the default. After a failed kind this uses whatever the piece held, but the piece is
  // refused anyway.
  piece.size = defaultSize(piece.kind);
  reader.vector("size", piece.size, 100, false);
  reader.number("speed", piece.speed, 0, 1000, false);
  reader.number("travel", piece.travel, 0, 100, false);
  reader.number("every", piece.every, 0, 600, false);
  // Zero and negative sides are refused here: [2, 0, 1] fails on its height.
  if (reader.ok() && (piece.size.x <= 0 || piece.size.y <= 0 || piece.size.z <= 0))
    reader.fail("size", "every side must be above 0");
  return reader.ok();
}

bool readRoutePoint(const nlohmann::json& node, const std::string& file, const std::string& prefix,
                    RoutePoint& point, std::string& error) {
  if (node.is_array()) {  // the short form [x, z]
    // The order of the tests matters: the size check makes both elements exist, and is_number()
    // keeps get<double>() from throwing on a string. [500, -500] passes, while [500.5, 0] is
    // refused.
    const bool good = node.size() == 2 && node[0].is_number() && node[1].is_number() &&
                      std::fabs(node[0].get<double>()) <= kExtent &&
                      std::fabs(node[1].get<double>()) <= kExtent;
    if (!good)
      return fail(error, file, prefix,
                  "expected [x, z], each within " + JsonFieldReader::range(-kExtent, kExtent),
                  node);
    // Only `at` is set, so a point in the short form keeps RoutePoint's default of driving
    // forwards.
    point.at = {node[0].get<float>(), node[1].get<float>()};
    return true;
  }
  if (!node.is_object())
    return fail(error, file, prefix, "expected [x, z] or {\"at\": [x, z], \"reverse\": true}",
                node);
  JsonFieldReader reader(node, file, prefix, error);
  reader.onlyKnown({"at", "reverse"});
  reader.vector("at", point.at, kExtent);
  reader.boolean("reverse", point.reverse, false);
  return reader.ok();
}

// The fields start-up reads of every level, read the same way from a whole course.
bool readSummary(JsonFieldReader& reader, const std::string& file, LevelSummary& summary,
                 std::string& error) {
  // Whole seconds from 1 to 86400, which is one day; a limit of 0 is refused.
  reader.integer("timeLimit", summary.timeLimit, 1, 24 * 3600);
  reader.text("objective", summary.objective);
  if (const nlohmann::json* start = reader.object("start")) {
    // The nested reader has its own prefix but writes to the same error string, so its ok() is
    // asked before the outer reader's.
    JsonFieldReader at(*start, file, reader.childPrefix("start"), error);
    at.onlyKnown({"at", "heading"});
    readPose(at, summary.start);
    if (!at.ok()) return false;
  }
  return reader.ok();
}

bool readCourse(const nlohmann::json& node, const std::string& file, const std::string& prefix,
                LevelCourse& course, std::string& error) {
  if (!node.is_object()) return fail(error, file, prefix, "expected an object", node);
  JsonFieldReader reader(node, file, prefix, error);
  reader.onlyKnown(kCourseFields);
  // LevelCourse derives from LevelSummary, so the function index() uses fills the base part of the
  // course here.
  if (!readSummary(reader, file, course, error)) return false;
  if (const nlohmann::json* goal = reader.object("goal")) {
    JsonFieldReader at(*goal, file, reader.childPrefix("goal"), error);
    at.onlyKnown({"kind", "at", "heading", "size"});
    readKind(at, course.goal);
    readPose(at, course.goalPose);
    // Left out, the bay keeps the 2.8 by 5.6 set in LevelCourse. Here x is the width and y the
    // length.
    at.vector("size", course.goalSize, 50, false);
    if (at.ok() && (course.goalSize.x <= 0 || course.goalSize.y <= 0))
      at.fail("size", "width and length must be above 0");
    if (!at.ok()) return false;
  }
  // The block as a whole may be left out, but its figures are read without the optional flag that
  // "size" or "speed" gets.
  if (const nlohmann::json* difficulty = reader.object("difficulty", false)) {
    JsonFieldReader d(*difficulty, file, reader.childPrefix("difficulty"), error);
    CourseDifficulty& out = course.difficulty;
    d.onlyKnown({"spareWidth", "narrowest", "directionChanges", "movingObstacles", "movingSpeed",
                 "trafficDensity"});
    d.number("spareWidth", out.spareWidth, 0, 20);
    d.number("narrowest", out.narrowest, 0, 100);
    d.integer("directionChanges", out.directionChanges, 0, 100);
    d.integer("movingObstacles", out.movingObstacles, 0, LevelTable::kMaxPieces);
    d.number("movingSpeed", out.movingSpeed, 0, 100);
    d.number("trafficDensity", out.trafficDensity, 0, 1000);
    if (!d.ok()) return false;
  }
  if (const nlohmann::json* archetypes = reader.array("archetypes", false)) {
    for (std::size_t i = 0; i < archetypes->size(); ++i) {
      const nlohmann::json& a = (*archetypes)[i];
      Archetype kind{};
      // is_string() has to be tested first, because get<std::string>() throws on any other JSON
      // type.
      if (!a.is_string() || !named(a.get<std::string>(), kind))
        return fail(error, file, reader.childPrefix("archetypes", i),
                    "expected one of " + knownNames<Archetype>(), a);
      course.archetypes.push_back(kind);
    }
  }
  const nlohmann::json* pieces = reader.array("pieces", false);
  const nlohmann::json* route = reader.array("route", false);
  // Both arrays are looked up before this one check, so past it a null pointer just means the
  // field was left out.
  if (!reader.ok()) return false;
  if (pieces) {
    // Checked before the resize, so an oversized list allocates no pieces: 400 pass, 401 are
    // refused.
    if (pieces->size() > LevelTable::kMaxPieces)
      return reader.fail("pieces", "more than " + std::to_string(LevelTable::kMaxPieces));
    // Pieces are decoded in place, so fields the table omits keep CoursePiece's defaults, such as
    // a speed of 0.
    course.pieces.resize(pieces->size());
    for (std::size_t i = 0; i < pieces->size(); ++i)
      if (!readPiece((*pieces)[i], file, reader.childPrefix("pieces", i), course.pieces[i], error))
        return false;
  }
  if (route) {
    course.route.resize(route->size());
    for (std::size_t i = 0; i < route->size(); ++i)
      if (!readRoutePoint((*route)[i], file, reader.childPrefix("route", i), course.route[i],
                          error))
        return false;
  }
  return true;
}

std::string levelPath(std::size_t index) {
  return "levels[" + std::to_string(index) + "]";
}

std::string levelPrefix(std::size_t index) {
  return levelPath(index) + ".";
}

// People count levels from one: index 2 gives "levels[2]" as its path but " (level 3)" here.
std::string levelSuffix(std::size_t index) {
  return " (level " + std::to_string(index + 1) + ")";
}

// One course read and checked whole; every error ends with the level it is in.
bool decodeCourse(const nlohmann::json& node, const std::string& file, std::size_t index,
                  LevelCourse& course, std::string& error) {
  const std::string prefix = levelPrefix(index);
  // Errors from readCourse() already carry the file and path, so only the level is added.
  if (!readCourse(node, file, prefix, course, error)) {
    error += levelSuffix(index);
    return false;
  }
  // Runs only on a course whose fields were all read. The problem comes back without a location,
  // so file and path are put in front here.
  if (auto problem = courseProblem(course)) {
    error = file + ": " + prefix + *problem + levelSuffix(index);
    return false;
  }
  return true;
}

// With an empty `file` the result starts at its colon, which lets slot() append it to its own
// location. The depth named is the whole file's even for a single course: 30 levels inside the
// course plus the 2 around it make 32.
std::string notJson(const std::string& file, const JsonParseResult& parsed) {
  return file +
         (parsed.tooDeep
              ? ": nested deeper than " + std::to_string(LevelTable::kMaxDepth) + " levels: "
              : std::string(": not valid JSON: ")) +
         parsed.error;
}

}  // namespace

// The unnamed argument only selects the overload; its value is not used.
std::span<const char* const> enumNames(GoalKind) {
  return kGoalNames;
}
std::span<const char* const> enumNames(PieceKind) {
  return kPieceNames;
}
std::span<const char* const> enumNames(Archetype) {
  return kArchetypeNames;
}

// Heading 0 gives (0, 0, 1) and heading 90 gives (1, 0, 0), so headings grow from +z towards +x.
Vector3 GroundPose::forward() const {
  const float r = heading * kDegToRad;
  return {std::sin(r), 0, std::cos(r)};
}

// This is forward() turned 90 degrees further: heading 0 gives (1, 0, 0) and heading 90 gives (0,
// 0, -1).
Vector3 GroundPose::right() const {
  const float r = heading * kDegToRad;
  return {std::cos(r), 0, -std::sin(r)};
}

// `index` must be below size(). The lock is held through the decoding, so two threads asking for
// one level decode it once. The returned reference outlives the lock because slots_ is not resized
// after loading and a tried slot's course and error no longer change.
const LevelTable::Slot& LevelTable::slot(std::size_t index, bool log) const {
  std::lock_guard lock(mutex_);
  Slot& s = slots_[index];
  if (!s.tried) {
    // Set before the outcome is known, so a course with a fault is not parsed again on each
    // request.
    s.tried = true;
    const JsonSpan span = spans_[index];
    JsonParseResult parsed = parseBoundedJson(span.in(text_), kCourseDepth);
    LevelCourse course;
    if (!parsed.ok()) {
      // The parser counts from the course's first byte, so the error says where that is.
      s.error = file_ + ": " + levelPath(index) + " (from byte " + std::to_string(span.begin) +
                ")" + notJson("", parsed) + levelSuffix(index);
    } else if (decodeCourse(parsed.value, file_, index, course, s.error)) {
      s.course = std::move(course);
    }
  }
  // checkAll() passes false and leaves `logged` unset, so a later course() call still logs the
  // fault once.
  if (log && !s.course && !s.logged) {
    s.logged = true;
    Log::error(s.error);
  }
  return s;
}

const LevelCourse* LevelTable::course(std::int32_t level) const {
  if (level < 0 || static_cast<std::size_t>(level) >= size()) return nullptr;
  const Slot& s = slot(static_cast<std::size_t>(level), true);
  // The pointer leads into the table's own slot, so it is valid only as long as the table lives.
  return s.course ? &*s.course : nullptr;
}

std::string LevelTable::courseError(std::int32_t level) const {
  if (level < 0 || static_cast<std::size_t>(level) >= size()) return {};
  // Takes the lock itself rather than calling slot(), so asking for an error does not decode the
  // course.
  std::lock_guard lock(mutex_);
  return slots_[static_cast<std::size_t>(level)].error;
}

std::size_t LevelTable::coursesRead() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.tried; }));
}

bool LevelTable::checkAll(std::string& error) const {
  for (std::size_t i = 0; i < size(); ++i) {
    // Stops at the first fault, leaving later courses unread; those before it stay decoded for
    // course().
    const Slot& s = slot(i, false);
    if (!s.course) {
      error = s.error;
      return false;
    }
  }
  return true;
}

std::shared_ptr<LevelTable> LevelTable::fromJson(const nlohmann::json& doc, const std::string& file,
                                                 std::string& error) {
  if (!doc.is_object()) {
    error = file + ": expected an object with \"levels\", found " + describeJson(doc);
    return nullptr;
  }
  JsonFieldReader top(doc, file, "", error);
  top.onlyKnown({"levels"});
  const nlohmann::json* levels = top.array("levels");
  if (!top.ok()) return nullptr;
  auto table = std::make_shared<LevelTable>();
  table->file_ = file;
  table->slots_.resize(levels->size());
  table->summaries_.reserve(levels->size());
  for (std::size_t i = 0; i < levels->size(); ++i) {
    Slot& s = table->slots_[i];
    // A table built here has no text_ or spans_, so each slot must count as tried; otherwise
    // slot() would index the empty spans_.
    s.tried = true;
    s.course.emplace();
    if (!decodeCourse((*levels)[i], file, i, *s.course, error)) return nullptr;
    // Copies only the LevelSummary part of the course.
    table->summaries_.push_back(*s.course);
  }
  return table;
}

std::shared_ptr<LevelTable> LevelTable::fromText(std::string text, const std::string& file,
                                                 std::string& error) {
  auto table = std::make_shared<LevelTable>();
  table->file_ = file;
  table->text_ = std::move(text);
  // When the text is unsplit this table may be half filled, so only its text is used again and
  // fromJson() builds a new one.
  const Indexed indexed = table->index(error);
  if (indexed == Indexed::read) return table;
  if (indexed == Indexed::refused) return nullptr;  // the error names the level
  // Text that does not split is parsed whole, for an error naming the place.
  JsonParseResult parsed = parseBoundedJson(table->text_, kMaxDepth);
  if (!parsed.ok()) {
    error = notJson(file, parsed);
    return nullptr;
  }
  return fromJson(parsed.value, file, error);
}

LevelTable::Indexed LevelTable::index(std::string& error) {
  // {"levels": [{...}, ...]} and nothing else, in one pass; any other shape is read whole.
  const std::string_view text = text_;
  std::size_t at = jsonSkipSpace(text, 0);
  // Steps over the token and the space after it; on a mismatch `at` stays where it was.
  auto expect = [&](std::string_view token) {
    if (!text.substr(at).starts_with(token)) return false;
    at = jsonSkipSpace(text, at + token.size());
    return true;
  };
  if (!expect("{") || !expect("\"levels\"") || !expect(":")) return Indexed::unsplit;
  // One level less than the file's limit, since the array already sits inside the root object.
  std::optional<JsonObjectArraySpans> levels = jsonObjectArrayAt(text, at, kMaxDepth - 1);
  if (!levels) return Indexed::unsplit;
  at = jsonSkipSpace(text, levels->span.end);
  // Anything beside "levels", or any text after the closing brace, sends the file to the whole
  // parse.
  if (!expect("}") || at != text.size()) return Indexed::unsplit;
  spans_.reserve(levels->elements.size());
  summaries_.resize(levels->elements.size());
  // The new slots are untried, which is what makes slot() decode each course on demand.
  slots_.resize(levels->elements.size());
  for (std::size_t i = 0; i < levels->elements.size(); ++i) {
    const JsonObjectSpans& course = levels->elements[i];
    spans_.push_back(course.span);
    // Only the summary's fields are parsed now, as one small object.
    std::string summary = "{";
    // Holds the least unknown key, because nlohmann's default object goes through its keys in
    // sorted order: of "zoom" and "angle", "angle" is reported.
    std::optional<std::string_view> unknown;
    for (const JsonMemberSpan& field : course.members) {
      if (std::find(kCourseFields.begin(), kCourseFields.end(), field.key) == kCourseFields.end()) {
        if (!unknown || field.key < *unknown) unknown = field.key;  // as the whole read reports
        continue;
      }
      // A known field outside the summary is passed over here; a wrong value in it shows once
      // slot() decodes the course.
      if (std::find(std::begin(kSummaryFields), std::end(kSummaryFields), field.key) ==
          std::end(kSummaryFields))
        continue;
      // A length above 1 means a field already follows the brace, so a comma is due.
      if (summary.size() > 1) summary += ',';
      summary += '"';
      summary += field.key;
      summary += "\":";
      summary += field.value.in(text);
    }
    summary += '}';
    JsonParseResult parsed = parseBoundedJson(summary, kCourseDepth);
    if (!parsed.ok()) return Indexed::unsplit;
    JsonFieldReader reader(parsed.value, file_, levelPrefix(i), error);
    // readSummary() ends by returning reader.ok(), so this refuses the level even when its summary
    // fields are good.
    if (unknown) reader.fail(std::string(*unknown), "unknown field");
    if (!readSummary(reader, file_, summaries_[i], error)) {
      error += levelSuffix(i);
      return Indexed::refused;
    }
  }
  return Indexed::read;
}

// The loader keeps a pointer to the engine, so it must not run after the engine is gone. Errors
// use the file's path, while the asset carries the requested name.
void installLevelTableAssets(Engine& engine) {
  Engine* e = &engine;
  engine.assets().setLoader<LevelTable>(
      [e](const std::string& name, std::string& why) -> std::shared_ptr<Asset> {
        auto path = contentFile(*e, name, "levels", ".json", why);
        if (!path) return nullptr;
        auto text = readContentText(*path, LevelTable::kMaxFileBytes, why);
        if (!text) return nullptr;
        auto table = LevelTable::fromText(std::move(*text), path->string(), why);
        if (table) table->name = name;
        return table;
      });
}

}  // namespace curbside
