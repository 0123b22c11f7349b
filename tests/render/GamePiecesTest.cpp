// The pieces of a game on the map: every unit and city the world places gets its model,
// painted in its owner's colour, its symbol card and army badge; a land unit at sea
// shows as a boat. Headless with the art registered, and once drawn off-screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "codec/Json.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"
#include "engine/Audio.h"
#include "engine/backend/MixerAudio.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexMetrics.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/rules/RulesLoader.h"
#include "model/units/Unit.h"
#include "model/units/UnitAnimation.h"
#include "engine/Particles.h"
#include "render/CombatEffectArt.h"
#include "render/GameDrawing.h"
#include "world/CombatVisuals.h"
#include "render/PieceArt.h"
#include "render/SeamCopy.h"
#include "generator/HexWorldGenerator.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

std::filesystem::path Data() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

const UnitType& TypeOf(const GameData& rules, UnitTypeEnum t) {
  const UnitType* type = rules.GetUnitType(t);
  if (!type) throw std::runtime_error("no unit type");
  return *type;
}

TEST(PieceKinds, EveryCategoryOfTheCatalogueFindsItsModel) {
  std::shared_ptr<GameData> rules = InstallRules(Data() / "rules");
  const std::map<UnitTypeEnum, PieceKind> expected = {
      {UnitTypeEnum::Warrior, PieceKind::LandMelee},  {UnitTypeEnum::Archer, PieceKind::Ranged},
      {UnitTypeEnum::Horseman, PieceKind::Mounted},   {UnitTypeEnum::Catapult, PieceKind::Siege},
      {UnitTypeEnum::Trireme, PieceKind::Naval},      {UnitTypeEnum::Fighter, PieceKind::Air},
      {UnitTypeEnum::NuclearMissile, PieceKind::Missile}, {UnitTypeEnum::Settler, PieceKind::Civilian},
      {UnitTypeEnum::Worker, PieceKind::Civilian},    {UnitTypeEnum::Tank, PieceKind::Mounted},
  };
  for (const auto& [type, kind] : expected)
    EXPECT_EQ(PieceKindOf(TypeOf(*rules, type)), kind) << TypeOf(*rules, type).name;
  // Every kind has a model of its own.
  std::set<std::size_t> sizes;
  for (PieceKind k : {PieceKind::LandMelee, PieceKind::Ranged, PieceKind::Mounted, PieceKind::Siege,
                      PieceKind::Naval, PieceKind::Air, PieceKind::Missile, PieceKind::Civilian}) {
    auto mesh = PieceArt::UnitMesh(k);
    ASSERT_GT(mesh->TriangleCount(), 0u);
    sizes.insert(mesh->VertexCount());
  }
  EXPECT_GE(sizes.size(), 6u);
  // City models grow with the size stage.
  EXPECT_LT(PieceArt::CityMesh(1, 0)->VertexCount(), PieceArt::CityMesh(1, 3)->VertexCount());
}

// A started game with the pieces' art registered; headless or off-screen.
struct PiecesGame {
  std::unique_ptr<Engine::Engine> engine;
  std::optional<AutoplayGame> game;
  std::optional<GameDrawing> drawing;
  std::shared_ptr<GameData> rules;

  Engine::Log quiet{Engine::Log::Silent{}};

  explicit PiecesGame(std::unique_ptr<Engine::Backend> backend = nullptr, Engine::Log* log = nullptr) {
    Engine::EngineConfig config;
    if (backend) config.backend = std::move(backend);
    config.log = log ? log : &quiet;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(Data()));
    rules = InstallRules(Data() / "rules");
    game.emplace(*engine, rules, AutoplaySetup{.seed = 5, .players = 3, .size = Hex::HexWorldSizeEnum::VerySmall});
    drawing.emplace(*engine, *rules);
  }
  // Started, and played until every computer player has founded its city.
  bool Play() {
    if (!game->Start()) return false;
    for (int turn = 0; turn < 3; ++turn)
      if (!game->PlayTurn()) return false;
    return true;
  }
  ~PiecesGame() {
    game.reset();
    Hex::HexMetrics::noiseSource.reset();
  }
  // The computer players, those with a city first.
  std::vector<Player*> Players() const {
    std::vector<Player*> out;
    for (const auto& p : game->party->players)
      if (p && p->control != PlayerControlEnum::Barbarian) out.push_back(p.get());
    std::stable_partition(out.begin(), out.end(), [](const Player* p) { return !p->cities.empty(); });
    return out;
  }
  // A land cell of the first city's ring and a sea cell as near as there is.
  Hex::HexCell* CityCell(const Player& p) const {
    for (const auto& c : p.cities)
      if (c) return c->location.Get();
    return nullptr;
  }
  Hex::HexCell* NearSea(Hex::HexCell& from) const {
    Hex::HexGrid& grid = *Hex::HexGrid::Instance();
    for (int r = 1; r < 8; ++r)
      for (Hex::HexCell* c : grid.GetCellsInRadius(&from, r))
        if (c->IsUnderwater()) return c;
    return nullptr;
  }
};

const Engine::MeshRenderer* ModelRenderer(const Unit& unit) { return unit.GetObject().GetComponent<Engine::MeshRenderer>(); }

TEST(GamePieces, PlacedUnitsAndCitiesHaveModelsCardsBadgesAndBoats) {
  PiecesGame g;
  ASSERT_TRUE(g.Play());
  HexWorld& world = *g.game->world;
  std::vector<Player*> players = g.Players();
  ASSERT_GE(players.size(), 2u);
  Hex::HexCell* home = g.CityCell(*players[0]);
  ASSERT_TRUE(home);
  // The cities the start-up founded have the model of their era's first stage.
  for (Player* p : players)
    for (const auto& h : p->cities) {
      const City* c = h.Get();
      ASSERT_TRUE(c && c->city3dObject) << p->name;
      EXPECT_TRUE(c->city3dObject->GetComponent<Engine::MeshRenderer>());
    }

  Unit* a = world.PlaceUnit(TypeOf(*g.rules, UnitTypeEnum::Warrior), home->xPos, home->zPos, *players[0], std::nullopt, false);
  Unit* b = world.PlaceUnit(TypeOf(*g.rules, UnitTypeEnum::Warrior), home->xPos, home->zPos, *players[0], std::nullopt, false);
  Unit* enemy = world.PlaceUnit(TypeOf(*g.rules, UnitTypeEnum::Archer), home->xPos, home->zPos, *players[1], std::nullopt, false);
  ASSERT_TRUE(a && b && enemy);
  // From the moment they are placed.
  ASSERT_TRUE(ModelRenderer(*a));
  world.CreateArmy(*a, *b);
  g.engine->RunFrames(2);

  // Owners' colours: one material for every piece, each model tinted in its owner's colour.
  ASSERT_TRUE(ModelRenderer(*a)->SharedMaterial() && ModelRenderer(*enemy)->SharedMaterial());
  EXPECT_EQ(ModelRenderer(*a)->SharedMaterial(), ModelRenderer(*enemy)->SharedMaterial());
  const Color own = players[0]->color, theirs = players[1]->color;
  EXPECT_EQ(ModelRenderer(*a)->tint, (Engine::Color{own.r, own.g, own.b, own.a}));
  EXPECT_EQ(ModelRenderer(*enemy)->tint, (Engine::Color{theirs.r, theirs.g, theirs.b, theirs.a}));
  EXPECT_NE(ModelRenderer(*a)->tint, ModelRenderer(*enemy)->tint);

  // The symbol card: the 6 x 6 quad over the unit, with the symbol's picture.
  const Engine::Object* card = a->unitSymbolObject.Get();
  ASSERT_TRUE(card);
  const auto* cardMesh = card->GetComponent<Engine::MeshFilter>();
  ASSERT_TRUE(cardMesh && cardMesh->SharedMesh());
  EXPECT_EQ(cardMesh->SharedMesh()->VertexCount(), 4u);
  EXPECT_EQ(cardMesh->SharedMesh()->GetBounds().Size().x, 6.0f);
  EXPECT_EQ(card->GetTransform().LocalPosition().y, 20.0f);
  ASSERT_TRUE(card->GetComponent<Engine::MeshRenderer>() && card->GetComponent<Engine::MeshRenderer>()->SharedMaterial());
  EXPECT_TRUE(card->GetComponent<Engine::MeshRenderer>()->SharedMaterial()->MainTexture());

  // The army badge beside it, switching its picture when a third unit joins.
  const Engine::Object* badge = a->armySymbolObject.Get();
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->GetTransform().LocalPosition().x, 5.0f);
  const auto* badgeRenderer = badge->GetComponent<Engine::MeshRenderer>();
  ASSERT_TRUE(badgeRenderer && badgeRenderer->SharedMaterial());
  EXPECT_EQ(badgeRenderer->SharedMaterial()->Name(), "Army2");
  Unit* c = world.PlaceUnit(TypeOf(*g.rules, UnitTypeEnum::Warrior), home->xPos, home->zPos, *players[0], std::nullopt, false);
  world.CreateArmy(*a, *c);
  g.engine->RunFrames(1);
  EXPECT_EQ(badge->GetComponent<Engine::MeshRenderer>()->SharedMaterial()->Name(), "Army3");

  // A land unit at sea: the figure hidden, a boat 2 higher; back on land, the figure again.
  Hex::HexCell* sea = g.NearSea(*home);
  ASSERT_TRUE(sea);
  Unit* sailor = world.PlaceUnit(TypeOf(*g.rules, UnitTypeEnum::Spearman), sea->xPos, sea->zPos, *players[0], std::nullopt, false);
  ASSERT_TRUE(sailor);
  const Engine::Object* boat = sailor->GetObject().FindChild("EmbarkedBoat");
  ASSERT_TRUE(boat);
  EXPECT_FALSE(ModelRenderer(*sailor)->Enabled());
  EXPECT_TRUE(boat->GetComponent<Engine::MeshRenderer>() && boat->GetComponent<Engine::MeshRenderer>()->Enabled());
  EXPECT_EQ(sailor->GetTransform().LocalPosition().y, 2.0f);
  world.RevertLandUnitFromBoat(*sailor);
  EXPECT_TRUE(ModelRenderer(*sailor)->Enabled());
  EXPECT_EQ(sailor->GetTransform().LocalPosition().y, 0.0f);
}

TEST(GamePieces, EveryMoveAndWeaponSoundTheRulesNameIsShipped) {
  std::shared_ptr<GameData> rules = InstallRules(Data() / "rules");
  const Engine::Assets assets(Data());
  std::set<std::string> moves, weapons;
  for (const UnitType& t : rules->unitTypes)
    if (!t.moveSound.empty()) moves.insert(t.moveSound);
  for (const WeaponType& w : rules->weaponTypes)
    if (!w.sound.empty()) weapons.insert(w.sound);
  ASSERT_FALSE(moves.empty());
  ASSERT_FALSE(weapons.empty());
  struct Kind {
    const std::set<std::string>& names;
    double shortest, longest;
  };
  for (const Kind& k : {Kind{moves, 0.3, 2.0}, Kind{weapons, 0.2, 2.0}})
    for (const std::string& name : k.names) {
      std::shared_ptr<Engine::AudioClip> clip = Engine::LoadAudioClip(assets, name);
      ASSERT_TRUE(clip) << name;
      EXPECT_GT(clip->Length(), k.shortest) << name;
      EXPECT_LT(clip->Length(), k.longest) << name;
    }
}

// Every icon and picture the rules name ships as a picture of its size (64 x 64 icons,
// 128 x 128 pictures), so no list or panel shows a hole.
TEST(GamePieces, EveryPictureTheRulesNameIsShipped) {
  const Engine::Assets assets(Data());
  std::set<std::string> named;
  std::function<void(const Codec::JsonValue&)> walk = [&](const Codec::JsonValue& v) {
    if (v.IsString()) {
      const std::string& s = v.AsString();
      if (s.rfind("Icons/", 0) == 0 || s.rfind("Images/", 0) == 0) named.insert(s);
      return;
    }
    for (std::size_t i = 0; i < v.Size(); ++i) walk(v.At(i));
  };
  for (const auto& file : std::filesystem::directory_iterator(Data() / "rules")) {
    if (file.path().extension() != ".json") continue;
    std::ifstream in(file.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    walk(Codec::ParseJson(text));
  }
  ASSERT_GT(named.size(), 500u);
  for (const std::string& name : named) {
    const std::shared_ptr<Engine::Texture> picture = Engine::LoadTexture(assets, name);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture->Width(), name.rfind("Images/", 0) == 0 ? 128 : 64) << name;
  }
}

// Without a sound device (SDL's dummy driver) the game plays (the computer players'
// units, moving out of the user's sight, move silently), and a unit's move sound plays
// through the mixer and ends after its clip's length of engine time.
TEST(GamePieces, PlaysWithoutASoundDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Engine::Log quiet{Engine::Log::Silent{}};
  std::string why;
  std::unique_ptr<Engine::MixerAudio> mixer = Engine::MixerAudio::Open(quiet, &why);
  ASSERT_TRUE(mixer) << why;
  PiecesGame g;
  g.engine->GetAudio().SetOutput(mixer.get());
  ASSERT_TRUE(g.Play());
  // A unit's move: its type's sound starts and stops after the clip's length.
  std::vector<Player*> players = g.Players();
  Hex::HexCell* home = g.CityCell(*players[0]);
  ASSERT_TRUE(home);
  Unit* u = g.game->world->PlaceUnit(TypeOf(*g.rules, UnitTypeEnum::Warrior), home->xPos, home->zPos, *players[0],
                                     std::nullopt, false);
  g.engine->RunFrames(1);
  auto* sound = dynamic_cast<UnitSound*>(u->audioSource.Get());
  ASSERT_TRUE(sound);
  sound->clip = u->type->moveSound;
  sound->Play();
  const Engine::AudioSource* source = u->GetObject().GetComponent<Engine::AudioSource>();
  ASSERT_TRUE(source && source->clip);
  const double length = source->ClipLength();
  EXPECT_TRUE(sound->IsPlaying());
  const double start = g.engine->Time().unscaledTime;
  while (sound->IsPlaying() && g.engine->Time().unscaledTime - start < 5) g.engine->Frame();
  EXPECT_NEAR(g.engine->Time().unscaledTime - start, length, 0.05);
  g.engine->GetAudio().SetOutput(nullptr);
  g.game.reset();
}

// The fights' effects: explosions play out on the engine's clock (the combat system
// waits on them), weapons fly with a trail.
// A floating city over the sea, with its jet building (and a shield when asked).
City* FloatingCityWithJets(PiecesGame& g, Player& owner, Hex::HexCell& sea, bool shielded) {
  City* city = g.game->world->PlaceFloatingCity(owner, 3, "Skyhold", sea.xPos, sea.zPos, false);
  if (!city) return nullptr;
  const BuildingType* jet = g.rules->GetBuildingType(BuildingTypeEnum::CityJet);
  if (jet) city->AddBuilding(*jet, false);
  if (const BuildingType* shield = g.rules->GetBuildingType(BuildingTypeEnum::CityShield); shield && shielded)
    city->AddBuilding(*shield, false);
  return city;
}

TEST(GamePieces, FloatingCityJetsBlowDownFromUnderTheIsland) {
  PiecesGame g;
  ASSERT_TRUE(g.Play());
  std::vector<Player*> players = g.Players();
  Hex::HexCell* home = g.CityCell(*players[0]);
  ASSERT_TRUE(home);
  Hex::HexCell* sea = g.NearSea(*home);
  ASSERT_TRUE(sea);
  City* city = FloatingCityWithJets(g, *players[0], *sea, false);
  ASSERT_TRUE(city && city->isFloating);
  ASSERT_TRUE(city->cityJet) << "the jet building's model is registered and placed";
  const Engine::Object& jet = *city->cityJet.Get();
  EXPECT_TRUE(jet.GetComponent<Engine::MeshRenderer>());
  const auto streams = jet.GetComponentsInChildren<Engine::ParticleSystem>();
  ASSERT_GE(streams.size(), 3u);
  g.engine->RunFrames(30);
  const float deck = city->GetTransform().Position().y;
  const float water = sea->GetTransform().Position().y;
  for (const Engine::ParticleSystem* stream : streams) {
    EXPECT_TRUE(stream->IsEmitting()) << "jets blow for as long as the city floats";
    ASSERT_GT(stream->ParticleCount(), 0u);
    const Engine::Vec3 mouth = stream->GetTransform().Position();
    EXPECT_LT(mouth.y, deck);
    EXPECT_GT(mouth.y, water);
    // Every particle has left the nozzle downwards, staying near its axis.
    for (const Engine::Vec3& p : stream->Positions()) {
      EXPECT_LE(p.y, mouth.y + 1e-3f);
      EXPECT_LT(std::hypot(p.x - mouth.x, p.z - mouth.z), 2.0f);
    }
  }
  // The jets ride with the city when a shield lifts it.
  const float before = streams.front()->GetTransform().Position().y;
  const BuildingType* shield = g.rules->GetBuildingType(BuildingTypeEnum::CityShield);
  ASSERT_TRUE(shield);
  city->AddBuilding(*shield, false);
  EXPECT_GT(streams.front()->GetTransform().Position().y, before);
}

TEST(GamePieces, ExplosionsPlayOutAndWeaponsCarryTheMissileScript) {
  Engine::Log quiet{Engine::Log::Silent{}};
  Engine::EngineConfig config;
  config.log = &quiet;
  Engine::Engine engine(std::move(config));
  engine.GetGraphics().SetAssets(Engine::Assets(Data()));
  std::shared_ptr<GameData> rules = InstallRules(Data() / "rules");
  Anim::RegisterCombatEffects(engine, *rules);
  ASSERT_FALSE(rules->explosionTypes.empty());
  for (const ExplosionType& e : rules->explosionTypes) {
    if (e.prefabFile.empty()) continue;
    Engine::Object* boom = engine.Instantiate(e.prefabFile, {10, 0, 10}, Engine::Quat::Identity()).Get();
    ASSERT_TRUE(boom) << e.name;
    auto* effect = boom->GetComponent<Anim::EffectPlayer>();
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->IsPlaying()) << e.name;
    engine.RunFrames(3);
    EXPECT_GT(boom->GetComponentInChildren<Engine::ParticleSystem>()->ParticleCount(), 0u);
    engine.RunFrames(180);
    EXPECT_FALSE(effect->IsPlaying()) << e.name;
    boom->Destroy();
  }
  for (const WeaponType& w : rules->weaponTypes) {
    if (w.prefabFile.empty()) continue;
    Engine::Object* shot = engine.Instantiate(w.prefabFile, nullptr).Get();
    ASSERT_TRUE(shot) << w.name;
    EXPECT_TRUE(shot->GetComponent<Anim::Missile>());
    EXPECT_TRUE(shot->GetComponent<Engine::MeshRenderer>());
    engine.RunFrames(2);
    EXPECT_TRUE(shot->GetComponentInChildren<Engine::ParticleSystem>()->IsPlaying());
    shot->Destroy();
  }
}

TEST(GamePieces, WithoutTheArtPiecesStayPlainObjects) {
  Engine::Log quiet{Engine::Log::Silent{}};
  Engine::EngineConfig config;
  config.log = &quiet;
  Engine::Engine engine(std::move(config));
  std::shared_ptr<GameData> rules = InstallRules(Data() / "rules");
  AutoplayGame game(engine, rules, AutoplaySetup{.seed = 5, .players = 2, .size = Hex::HexWorldSizeEnum::VerySmall});
  ASSERT_TRUE(game.Start());
  for (const auto& p : game.party->players)
    for (const auto& h : p->units)
      if (const Unit* u = h.Get()) {
        EXPECT_FALSE(u->GetObject().GetComponentInChildren<Engine::Renderer>(true));
      }
}

// The picture: cities, units of several kinds and owners, an army, a boat at sea.
TEST(GamePieces, DrawnOffScreen) {
  std::string why;
  if (!Engine::OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  Engine::Log log{Engine::Log::Silent{}};
  std::vector<std::string> errors;
  log.AddSink([&](Engine::LogLevel level, std::string_view m) {
    if (level == Engine::LogLevel::Error) errors.emplace_back(m);
  });
  constexpr int kW = 640, kH = 360;
  auto backend = Engine::OffscreenBackend::Create(log, kW, kH, &why);
  ASSERT_TRUE(backend) << why;
  Engine::OffscreenBackend* offscreen = backend.get();
  PiecesGame g(std::move(backend), &log);
  ASSERT_TRUE(g.Play());
  HexWorld& world = *g.game->world;
  std::vector<Player*> players = g.Players();
  Hex::HexCell* home = g.CityCell(*players[0]);
  ASSERT_TRUE(home);
  Hex::HexGrid& grid = *Hex::HexGrid::Instance();
  // One unit of every kind around the first city, of alternating owners.
  const UnitTypeEnum kinds[] = {UnitTypeEnum::Warrior, UnitTypeEnum::Archer, UnitTypeEnum::Horseman,
                                UnitTypeEnum::Catapult, UnitTypeEnum::Fighter, UnitTypeEnum::NuclearMissile,
                                UnitTypeEnum::Worker};
  std::vector<Hex::HexCell*> ring;
  for (Hex::HexCell* c : grid.GetCellsInRadius(home, 2))
    if (!c->IsUnderwater() && c != home) ring.push_back(c);
  ASSERT_GE(ring.size(), 4u);
  std::vector<Unit*> placed;
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    Hex::HexCell* c = ring[i % ring.size()];
    placed.push_back(world.PlaceUnit(TypeOf(*g.rules, kinds[i]), c->xPos, c->zPos, *players[i % 2], std::nullopt, false));
  }
  Unit* second = world.PlaceUnit(TypeOf(*g.rules, UnitTypeEnum::Warrior), ring[0]->xPos, ring[0]->zPos, *players[0], std::nullopt, false);
  world.CreateArmy(*placed[0], *second);
  if (Hex::HexCell* sea = g.NearSea(*home)) {
    world.PlaceUnit(TypeOf(*g.rules, UnitTypeEnum::Spearman), sea->xPos, sea->zPos, *players[1], std::nullopt, false);
    if (Hex::HexCell* further = g.NearSea(*sea))
      world.PlaceUnit(TypeOf(*g.rules, UnitTypeEnum::Trireme), further->xPos, further->zPos, *players[0], std::nullopt, false);
  }
  // A shot on its way and an explosion over the city.
  const Engine::Vec3 over = home->Position() + Engine::Vec3(0, 6, 0);
  if (!g.rules->explosionTypes.empty())
    g.engine->Instantiate(g.rules->explosionTypes.front().prefabFile, over, Engine::Quat::Identity());
  for (const WeaponType& w : g.rules->weaponTypes)
    if (!w.prefabFile.empty()) {
      g.engine->Instantiate(w.prefabFile, over + Engine::Vec3(-12, 4, -4), Engine::Quat::AxisAngle(Engine::Vec3::Up(), 90));
      break;
    }
  // The pictures show the columns past the seam as the played game does.
  const Hex::SeamCopy* seam = nullptr;
  for (Engine::Object* root : g.engine->Roots())
    if (!seam) seam = root->GetComponentInChildren<Hex::SeamCopy>();
  ASSERT_TRUE(seam);
  EXPECT_EQ(seam->Following(), &grid);
  EXPECT_EQ(world.worldGenerator->seamCopyColumns, Hex::SeamCopy::kCellColumns);
  Engine::Camera& camera = g.drawing->ShowCell(grid, *home, 1.0f);
  g.engine->RunFrames(6);
  const std::vector<std::uint8_t> frame = offscreen->ReadFrame();
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(kW * kH * 4));
  if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR")) offscreen->SaveScreenshot((std::filesystem::path(dir) / "GamePieces.png").string());

  // Each card's middle shows its symbol's dark mark (the worker's card, whose symbol has
  // none there, shows its owner's tint): the cards are drawn over the map, facing it.
  int seen = 0;
  for (std::size_t i = 0; i + 1 < placed.size(); ++i) {
    const Engine::Object* card = placed[i]->unitSymbolObject.Get();
    ASSERT_TRUE(card);
    const Engine::Vec3 s = camera.WorldToScreenPoint(card->GetTransform().TransformPoint({0, 3, 0}));
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    if (x < 0 || y < 0 || x >= kW || y >= kH || s.z <= 0) continue;
    const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4];
    EXPECT_LT(p[0] + p[1] + p[2], 120) << placed[i]->type->name << " at " << x << "," << y;
    ++seen;
  }
  EXPECT_GE(seen, 4);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Many units and cities of several owners on screen: once each kind of art is there,
// more pieces cost no further draw call; each model keeps its owner's colour.
TEST(GamePieces, MorePiecesCostNoMoreDrawCalls) {
  std::string why;
  if (!Engine::OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  constexpr int kW = 640, kH = 360;
  Engine::Log log{Engine::Log::Silent{}};
  auto backend = Engine::OffscreenBackend::Create(log, kW, kH, &why);
  ASSERT_TRUE(backend) << why;
  Engine::OffscreenBackend* offscreen = backend.get();
  PiecesGame g(std::move(backend), &log);
  ASSERT_TRUE(g.Play());
  HexWorld& world = *g.game->world;
  std::vector<Player*> players = g.Players();
  ASSERT_GE(players.size(), 2u);
  Hex::HexCell* home = g.CityCell(*players[0]);
  ASSERT_TRUE(home);
  Hex::HexGrid& grid = *Hex::HexGrid::Instance();
  std::vector<Hex::HexCell*> land;
  for (Hex::HexCell* c : grid.GetCellsInRadius(home, 3))
    if (!c->IsUnderwater() && !c->city) land.push_back(c);
  ASSERT_GE(land.size(), 6u);
  const UnitTypeEnum kinds[] = {UnitTypeEnum::Warrior, UnitTypeEnum::Archer, UnitTypeEnum::Horseman,
                                UnitTypeEnum::Catapult, UnitTypeEnum::Worker};
  std::vector<Unit*> placed;
  auto place = [&](int count) {
    for (int i = 0; i < count; ++i) {
      Hex::HexCell* c = land[placed.size() % land.size()];
      placed.push_back(world.PlaceUnit(TypeOf(*g.rules, kinds[placed.size() % std::size(kinds)]), c->xPos, c->zPos,
                                       *players[placed.size() % 2], std::nullopt, false));
      ASSERT_TRUE(placed.back());
    }
  };
  g.drawing->ShowCell(grid, *home, 0.0f);
  place(10);
  g.engine->RunFrames(3);
  const std::size_t few = offscreen->LastFrameStats().drawCalls;
  const std::size_t fewTriangles = offscreen->LastFrameStats().triangles;
  place(40);
  g.engine->RunFrames(3);
  EXPECT_EQ(offscreen->LastFrameStats().drawCalls, few);
  EXPECT_GT(offscreen->LastFrameStats().triangles, fewTriangles);  // they are drawn
  if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR"))
    offscreen->SaveScreenshot((std::filesystem::path(dir) / "ManyPieces.png").string());
  // One material for all, the owners apart by their tints.
  for (Unit* u : placed) {
    ASSERT_TRUE(ModelRenderer(*u));
    EXPECT_EQ(ModelRenderer(*u)->SharedMaterial(), ModelRenderer(*placed[0])->SharedMaterial());
    const Color c = u->player->color;
    EXPECT_EQ(ModelRenderer(*u)->tint, (Engine::Color{c.r, c.g, c.b, c.a}));
  }

  // The same scene drawn instanced and merged on the CPU is the same picture, in no
  // more draw calls.
  offscreen->Draw(*g.engine);
  const std::vector<std::uint8_t> instanced = offscreen->ReadFrame();
  const std::size_t instancedCalls = offscreen->LastFrameStats().drawCalls;
  offscreen->SetBatching(Engine::PieceBatching::Merged);
  offscreen->Draw(*g.engine);
  const std::vector<std::uint8_t> merged = offscreen->ReadFrame();
  EXPECT_LE(instancedCalls, offscreen->LastFrameStats().drawCalls);
  ASSERT_EQ(instanced.size(), merged.size());
  std::size_t apart = 0;
  for (std::size_t i = 0; i < instanced.size(); i += 4)
    for (std::size_t k = 0; k < 3; ++k)
      if (std::abs(instanced[i + k] - merged[i + k]) > 8) {
        ++apart;
        break;
      }
  // Placed on the GPU rather than the CPU, a pixel at a model's rim may fall either way.
  EXPECT_LE(apart, instanced.size() / 4 / 1000) << "pixels apart";
}

// The picture of a floating city over the sea with its jets blowing under the island.
TEST(GamePieces, FloatingCityDrawnOffScreen) {
  std::string why;
  if (!Engine::OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  Engine::Log log{Engine::Log::Silent{}};
  constexpr int kW = 640, kH = 360;
  auto backend = Engine::OffscreenBackend::Create(log, kW, kH, &why);
  ASSERT_TRUE(backend) << why;
  Engine::OffscreenBackend* offscreen = backend.get();
  PiecesGame g(std::move(backend), &log);
  ASSERT_TRUE(g.Play());
  std::vector<Player*> players = g.Players();
  Hex::HexCell* home = g.CityCell(*players[0]);
  ASSERT_TRUE(home);
  Hex::HexCell* sea = g.NearSea(*home);
  ASSERT_TRUE(sea);
  City* city = FloatingCityWithJets(g, *players[0], *sea, false);
  ASSERT_TRUE(city && city->cityJet);
  Engine::Camera& camera = g.drawing->ShowCell(*Hex::HexGrid::Instance(), *sea, 1.0f);
  // Low over the sea on the side away from the land, to see under the island.
  const Engine::Vec3 centre = city->GetTransform().Position();
  Engine::Vec3 away = centre - home->Position();
  away.y = 0;
  away = away * (30.0f / std::max(1.0f, std::hypot(away.x, away.z)));
  Engine::Transform& eye = camera.GetObject().GetTransform();
  auto lookUnder = [&] {
    eye.SetPosition(centre + away + Engine::Vec3(0, 4, 0));
    eye.LookAt(centre - Engine::Vec3(0, 3, 0));
  };
  for (int frame = 0; frame < 20; ++frame) {
    lookUnder();
    g.engine->Frame();
  }
  const std::vector<std::uint8_t> frame = offscreen->ReadFrame();
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(kW * kH * 4));
  if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR"))
    offscreen->SaveScreenshot((std::filesystem::path(dir) / "FloatingCityJets.png").string());
  // Somewhere along each stream, between its nozzle and the sea, the pale blue of the jet
  // shows over the water.
  int lit = 0;
  for (const Engine::ParticleSystem* stream : city->cityJet->GetComponentsInChildren<Engine::ParticleSystem>()) {
    const Engine::Vec3 mouth = stream->GetTransform().Position();
    bool seen = false;
    for (float down = 0.5f; down < 3.0f && !seen; down += 0.25f) {
      const Engine::Vec3 s = camera.WorldToScreenPoint(mouth - Engine::Vec3(0, down, 0));
      const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
      if (x < 0 || y < 0 || x >= kW || y >= kH || s.z <= 0) continue;
      const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4];
      seen = p[2] > 150 && p[1] > 120 && p[0] < p[2];
    }
    lit += seen ? 1 : 0;
  }
  EXPECT_GE(lit, 2) << "at least the jets on the camera's side show";
}

}  // namespace
}  // namespace Kelvarin::Game
