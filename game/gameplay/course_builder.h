// CourseBuilder: turns the level table into the gameplay scene's level content: one root and
// one start marker per level, and for the level being played its pieces as the course kit
// makes them, its goal, and the wiring of zones and moving pieces to the scene's controller,
// HUD and cameras.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"
#include "game/gameplay/course_kit.h"
#include "game/gameplay/level_table.h"

namespace curbside {

class GameManager;
class LoadingTips;
class PlayerPositionManager;
class TruckSwitchManager;
class objectivecontroler;

// Builds the level being played from the level table: its goal, hazards, hurdles and props.
class CourseBuilder : public Behaviour {
 public:
  Ref<LevelTable> table;
  Ref<CourseKit> kit;          // what each kind of piece is made of
  Ref<Transform> levelsRoot;   // parent of the level roots
  Ref<Transform> markersRoot;  // parent of the start markers
  Ref<PlayerPositionManager> positions;
  Ref<TruckSwitchManager> vehicles;
  Ref<GameManager> game;
  Ref<objectivecontroler> objective;  // takes the level's objective text
  Ref<LoadingTips> objectives;        // the per-level objective list, filled from the table

  // HUD and cameras the zones report to.
  Ref<Image> hazardBar;
  Ref<Image> spotBar;
  Ref<GameObject> spotPanel;
  Ref<Text> spotText;
  Ref<GameObject> actionCamera, chaseCamera, controls;
  Ref<AudioSource> engineSound;  // silenced when the vehicle is parked

  Ref<Material> bayMaterial, markerMaterial, confettiMaterial;
  Ref<AudioClipAsset> alarmClip, pickupClip;

  void awake() override;
  static void reflect(TypeInfo<CourseBuilder>& t);

  // The vehicle the level will be driven with: the garage's choice, or the holder's first
  // vehicle when the choice names no slot.
  GameObject* vehicle() const;

 private:
  void buildCourse(const LevelCourse& course, Transform& root);
  void buildPiece(const CoursePiece& piece, std::size_t index, Transform& root);
  void buildPlain(const CoursePiece& piece, const KitEntry& entry, GameObject& object);
  void buildHazard(const CoursePiece& piece, const KitEntry& entry, GameObject& zone);
  void buildHurdle(const CoursePiece& piece, const KitEntry& entry, GameObject& hurdle);
  void buildPickup(const CoursePiece& piece, const KitEntry& entry, GameObject& token);
  void buildLane(const CoursePiece& piece, const KitEntry& entry, GameObject& lane);
  void buildMover(const CoursePiece& piece, const KitEntry& entry, GameObject& gate);
  void buildRing(const CoursePiece& piece, const KitEntry& entry, GameObject& ring);
  void buildParkingZone(const LevelCourse& course, Transform& root);
  void buildTimedSpot(const LevelCourse& course, Transform& root);
  void aimActionCamera(const GroundPose& goal);
  Material* kitMaterial(const std::string& name) const;
  GameObject* kitPrefab(const std::string& name) const;
};

}  // namespace curbside
