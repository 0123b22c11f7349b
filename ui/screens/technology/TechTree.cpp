/*
 * Works out what the technology screens show: where each node and link of the tree lies, how far
 * the player is with a technology, the research list with its bars and times, and the unlocks to
 * picture. LayOutTechTree places the nodes first and joins them afterwards; the unlock functions
 * each choose their buildings, then share AddOthers for the rest and, where there is a limit,
 * Capped. No state is kept, but layouts and rows point into the rules' records, which must outlive
 * them.
 */
#include "ui/screens/technology/TechTree.h"

#include <algorithm>
#include <map>

#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {

using Game::TechnologyType;
using Game::TechnologyTypeEnum;

const TechTreeNode* TechTreeLayout::Find(TechnologyTypeEnum type) const {
  // The result points into nodes, so it is good only until that vector changes.
  for (const TechTreeNode& n : nodes)
    if (n.tech && n.tech->type == type) return &n;
  return nullptr;
}

TechTreeLayout LayOutTechTree(const std::vector<TechnologyType>& technologies) {
  TechTreeLayout layout;
  std::map<TechnologyTypeEnum, Engine::Vec2> placed;
  float right = 0, bottom = 0;
  for (const TechnologyType& t : technologies) {
    if (t.type == TechnologyTypeEnum::None) continue;
    // The tree grows downwards where y points up, hence the minus: tree position (2, 3) lands at x
    // = 2 * kTreeColumn, y = -3 * kTreeRow. The bottom edge is gathered without the minus, since
    // it becomes a height.
    const Engine::Vec2 at{t.techTreePos.x * kTreeColumn, -(t.techTreePos.y * kTreeRow)};
    // The node keeps the address of the vector's element, so the list passed in must neither be
    // destroyed nor reallocated while the layout is in use.
    layout.nodes.push_back({&t, at});
    placed[t.type] = at;
    right = std::max(right, t.techTreePos.x * kTreeColumn);
    bottom = std::max(bottom, t.techTreePos.y * kTreeRow);
  }
  // The last column's nodes stay inside the content, so the scroll view reaches them.
  layout.contentSize = {right + kTreeNodeSize.x, bottom + kTreeBottomMargin};
  const float midHeight = kTreeNodeSize.y / 2;
  // Links need a second pass because leadsTo may name a technology that comes later in the list
  // and has no place until the first pass ends.
  for (const TechnologyType& t : technologies) {
    if (t.type == TechnologyTypeEnum::None) continue;
    const Engine::Vec2 from = placed[t.type];
    for (TechnologyTypeEnum next : t.leadsTo) {
      auto to = placed.find(next);
      // A target that was not placed gets no link. Using find instead of the index operator keeps
      // the map from inventing a node at the origin.
      if (to == placed.end()) continue;
      const TechnologyType* target = nullptr;
      // The loop runs to the end, so if a type were listed twice the last one would win, in step
      // with the position kept in placed.
      for (const TechTreeNode& n : layout.nodes)
        if (n.tech->type == next) target = n.tech;
      // A link runs at half height from 10 units inside the source's right edge to 10 units inside
      // the target's left edge, so both ends overlap their nodes.
      layout.links.push_back({&t, target, {from.x + kTreeNodeSize.x - 10, from.y - midHeight},
                              {to->second.x + 10, to->second.y - midHeight}});
    }
  }
  return layout;
}

TechProgress ProgressOf(const Game::Player& player, const TechnologyType& tech) {
  // The order of the tests decides: a known technology is Known whatever else holds, and one with
  // parked points is Parked even if it is also the current one.
  if (player.KnowsTechnology(tech.type)) return TechProgress::Known;
  if (player.techInProgress.Find(tech.type)) return TechProgress::Parked;
  // Compared by address, so the caller has to pass the rules' own record; a copy of the current
  // technology would come out as Open.
  if (player.currentResearch == &tech) return TechProgress::Current;
  return TechProgress::Open;
}

Engine::Color TreeColour(TechProgress progress) {
  switch (progress) {
    case TechProgress::Known:
      return {0.5f, 0.5f, 0.5f, 1};
    case TechProgress::Parked:
      return {1, 1, 0.5f, 1};
    case TechProgress::Current:
      return {0.5f, 1, 1, 1};
    case TechProgress::Open:
      break;
  }
  return Engine::Color::White();
}

// -1 stands for no time to show; other values are printed as they are, so 12 gives "12".
std::string ResearchTimeText(int turns) { return turns == -1 ? "~" : std::to_string(turns); }

namespace {

float Fill(int points, int cost) {
  // A cost of zero or less gives an empty bar instead of a division by zero. Otherwise 30 points
  // of 120 give 0.25, and 150 of 120 stop at 1.
  if (cost <= 0) return 0;
  return std::clamp(static_cast<float>(points) / static_cast<float>(cost), 0.0f, 1.0f);
}

}  // namespace

std::vector<ResearchRow> ResearchRows(const Game::Player& player) {
  std::vector<ResearchRow> rows;
  // The current research leads the list and fills its bar from the player's running searchPoints;
  // the others use the points parked for them, or 0.
  if (const TechnologyType* current = player.currentResearch)
    rows.push_back({current, Fill(player.searchPoints, current->cost),
                    ResearchTimeText(player.GetTimeToResearch(current->type))});
  for (const TechnologyType* t : player.GetTechnologiesToResearch()) {
    // Already added above, so it must not appear twice.
    if (!t || t == player.currentResearch) continue;
    const int* parked = player.techInProgress.Find(t->type);
    rows.push_back({t, parked ? Fill(*parked, t->cost) : 0.0f, ResearchTimeText(player.GetTimeToResearch(t->type))});
  }
  return rows;
}

Game::CivilizationEnum CivilizationOf(const Game::Player& player) {
  return player.civilization ? player.civilization->type : Game::CivilizationEnum::None;
}

namespace {

bool ForCivilization(const Game::BuildingType& b, Game::CivilizationEnum civilization) {
  // None marks a building open to all. A player without a civilization passes None and so gets
  // just those.
  return b.onlyForCivilization == Game::CivilizationEnum::None || b.onlyForCivilization == civilization;
}

// Appends units, then terrain improvements, then urban ones, skipping types the rules do not know.
// Callers add their buildings first, and that order decides what a cap cuts off. Only units bring
// a large image.
void AddOthers(const Game::GameData& rules, const TechnologyType& tech, std::vector<Unlock>& out) {
  for (Game::UnitTypeEnum u : tech.units)
    if (const Game::UnitType* t = rules.GetUnitType(u)) out.push_back({UnlockKind::Unit, t->name, t->icon, t->image});
  for (Game::TerrainImprovementTypeEnum i : tech.improvements)
    if (const Game::TerrainImprovementType* t = rules.GetTerrainImprovementType(i))
      out.push_back({UnlockKind::Improvement, t->name, t->icon, {}});
  for (Game::UrbanImprovementTypeEnum i : tech.urbans)
    if (const Game::UrbanImprovementType* t = rules.GetUrbanImprovementType(i))
      out.push_back({UnlockKind::Urban, t->name, t->icon, {}});
}

std::vector<Unlock> Capped(std::vector<Unlock> all, std::size_t most) {
  if (all.size() > most) all.resize(most);
  return all;
}

}  // namespace

std::vector<Unlock> ResearchRowUnlocks(const Game::GameData& rules, const TechnologyType& tech) {
  std::vector<Unlock> out;
  for (Game::BuildingTypeEnum b : tech.buildings)
    if (const Game::BuildingType* t = rules.GetBuildingType(b)) out.push_back({UnlockKind::Building, t->name, t->icon, {}});
  AddOthers(rules, tech, out);
  // The cap keeps the front: three buildings, two units and one improvement leave the buildings
  // and units, and the improvement is dropped.
  return Capped(std::move(out), 5);
}

std::vector<Unlock> TreeNodeUnlocks(const Game::GameData& rules, const TechnologyType& tech,
                                    Game::CivilizationEnum civilization) {
  std::vector<Unlock> out;
  // Buildings reserved for another civilization are dropped before the cap, so they take none of
  // the four places.
  for (Game::BuildingTypeEnum b : tech.buildings)
    if (const Game::BuildingType* t = rules.GetBuildingType(b); t && ForCivilization(*t, civilization))
      out.push_back({UnlockKind::Building, t->name, t->icon, {}});
  AddOthers(rules, tech, out);
  return Capped(std::move(out), 4);
}

std::vector<const Game::BuildingType*> ShownBuildings(const Game::GameData& rules, const TechnologyType& tech,
                                                     Game::CivilizationEnum civilization) {
  std::vector<const Game::BuildingType*> kept;
  for (Game::BuildingTypeEnum b : tech.buildings)
    if (const Game::BuildingType* t = rules.GetBuildingType(b); t && ForCivilization(*t, civilization))
      kept.push_back(t);
  std::vector<const Game::BuildingType*> out;
  for (const Game::BuildingType* b : kept) {
    // If B replaces A and both are kept, only B is shown. The search covers just the buildings
    // left after the civilization filter, so another civilization's replacement does not hide the
    // ordinary building.
    const bool replaced = std::any_of(kept.begin(), kept.end(), [&](const Game::BuildingType* other) {
      return other != b && other->replaceBuilding == b->type;
    });
    if (!replaced) out.push_back(b);
  }
  return out;
}

std::vector<Unlock> DiscoveredUnlocks(const Game::GameData& rules, const TechnologyType& tech,
                                      Game::CivilizationEnum civilization, std::size_t most) {
  std::vector<Unlock> out;
  for (const Game::BuildingType* b : ShownBuildings(rules, tech, civilization))
    out.push_back({UnlockKind::Building, b->name, b->icon, {}});
  AddOthers(rules, tech, out);
  return Capped(std::move(out), most);
}

std::vector<Unlock> DetailUnlocks(const Game::GameData& rules, const TechnologyType& tech,
                                  Game::CivilizationEnum civilization) {
  // SIZE_MAX lifts the cap, so the detail lists each unlock.
  std::vector<Unlock> out = DiscoveredUnlocks(rules, tech, civilization, SIZE_MAX);
  // Moves units to the front and keeps the order within both groups: building 1, building 2, unit,
  // improvement becomes unit, building 1, building 2, improvement.
  std::stable_partition(out.begin(), out.end(), [](const Unlock& u) { return u.kind == UnlockKind::Unit; });
  return out;
}

// Returns a reference into the unlock itself, so it must not be kept longer than that unlock.
const std::string& DetailPicture(const Unlock& unlock) {
  return unlock.kind == UnlockKind::Unit && !unlock.image.empty() ? unlock.image : unlock.icon;
}

}  // namespace Kelvarin::UI
