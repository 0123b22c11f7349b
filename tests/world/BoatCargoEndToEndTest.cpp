// Boats and their cargo on a generated world with the shipped rules: a passenger that
// fights its way ashore leaves its boat, and an upgraded transport carries what its new
// type has room for while the rest goes ashore.
#include <gtest/gtest.h>

#include "ai/CombatSystem.h"
#include "tests/support/GameWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

struct Harbour {
  GameWorld s{SmallWorld(424242, false)};
  CombatSystem* combat = nullptr;
  HexCell* sea = nullptr;
  std::vector<HexCell*> shore;  // walkable land next to `sea`

  Harbour() {
    EXPECT_TRUE(s.generated);
    s.AddPlayers(2);
    for (const auto& d : s.P(0).diplomacies) d->diplomacy = s.rules->GetDiplomacyType(DiplomacyTypeEnum::War);
    combat = &s.engine.CreateObject("CombatSystem").AddComponent<CombatSystem>();
    // A sea cell with at least two cells of open land beside it.
    for (HexCell* c : s.Grid().cells) {
      if (!c->IsUnderwater() || c->biome == Hex::HexBiomeEnum::DeepOcean) continue;
      std::vector<HexCell*> land;
      for (HexCell* n : s.Grid().GetCellsInRadius(c, 1))
        if (n != c && s.IsLand(n)) land.push_back(n);
      if (land.size() >= 2) {
        sea = c;
        shore = land;
        break;
      }
    }
  }
  void RunFight() {
    EXPECT_TRUE(s.engine.RunUntil([&] { return !combat->isAttacking; }, 20000));
    s.engine.Frame();
  }
  // A land unit aboard the transport, as the embark order puts it there.
  Unit& Aboard(Unit& boat, UnitTypeEnum type = UnitTypeEnum::Warrior) {
    Unit* u = s.Place(type, *boat.Location(), s.P(0));
    EXPECT_NE(u, nullptr);
    combat->EmbarkUnit(*u, boat, true, false);
    EXPECT_EQ(u->transportedInUnit.Get(), &boat);
    return *u;
  }
  static bool Carries(const Unit& boat, const Unit& u) {
    return std::any_of(boat.unitTransported.begin(), boat.unitTransported.end(),
                       [&](const auto& h) { return h.Get() == &u; });
  }
};

// Winning from a boat (over a unit, or taking a city) walks the passenger ashore: it is
// no longer the boat's cargo, so the boat sails on without it.
TEST(BoatCargo, APassengerThatWinsAshoreLeavesItsBoat) {
  for (const bool city : {false, true}) {
    SCOPED_TRACE(city ? "a city taken" : "a unit killed");
    Harbour h;
    ASSERT_NE(h.sea, nullptr);
    HexCell& target = *h.shore[0];
    Unit* boat = h.s.Place(UnitTypeEnum::Trireme, *h.sea, h.s.P(0));
    ASSERT_NE(boat, nullptr);
    Unit& swordsman = h.Aboard(*boat, UnitTypeEnum::Swordsman);
    swordsman.SetCurrentHitPoints(100);
    if (city) {
      City* town = h.s.Found(h.s.P(1), target);
      ASSERT_NE(town, nullptr);
      town->SetCurrentHP(0);
      h.combat->Attack(swordsman, *town, true);
    } else {
      Unit* guard = h.s.Place(UnitTypeEnum::Warrior, target, h.s.P(1));
      ASSERT_NE(guard, nullptr);
      guard->SetCurrentHitPoints(1);
      h.combat->Attack(swordsman, *guard, true);
    }
    h.RunFight();
    ASSERT_EQ(swordsman.Location(), &target) << "the winner walked in";
    if (city) {
      EXPECT_EQ(target.city->player, &h.s.P(0));
    }
    EXPECT_FALSE(swordsman.transportedInUnit);
    EXPECT_FALSE(Harbour::Carries(*boat, swordsman));

    // The boat's next move leaves the winner where it stands.
    HexCell* on = nullptr;
    for (HexCell* n : h.s.Grid().GetCellsInRadius(h.sea, 1))
      if (n != h.sea && n->IsUnderwater() && n->units.empty()) on = n;
    ASSERT_NE(on, nullptr);
    boat->Move({h.sea, on}, true, false);
    EXPECT_EQ(boat->Location(), on);
    EXPECT_EQ(swordsman.Location(), &target);
    h.s.ExpectListsInStep();
  }
}

// Trireme 2 -> Caravel 3 -> Frigate 2 -> Ironclad 0: the room follows the type, and the
// cargo beyond it goes ashore next to the ship, or stays on the quay of the port it is in.
TEST(BoatCargo, AnUpgradedTransportCarriesWhatItsNewTypeHasRoomFor) {
  for (const bool inPort : {false, true}) {
    SCOPED_TRACE(inPort ? "in port" : "at sea beside the port");
    Harbour h;
    ASSERT_NE(h.sea, nullptr);
    City* port = h.s.Found(h.s.P(0), *h.shore[0]);
    ASSERT_NE(port, nullptr);
    HexCell& at = inPort ? *h.shore[0] : *h.sea;
    h.s.P(0).gold = 100000;
    Unit* ship = h.s.Place(UnitTypeEnum::Trireme, at, h.s.P(0));
    ASSERT_NE(ship, nullptr);
    ASSERT_EQ(ship->transportCapacity, 2);
    std::vector<Unit*> cargo{&h.Aboard(*ship), &h.Aboard(*ship)};
    const std::size_t units = h.s.P(0).units.size();
    auto upgrade = [&](UnitTypeEnum to) { h.s.world->UpgradeUnit(*ship, h.s.Type(to), false); };

    upgrade(UnitTypeEnum::Caravel);
    EXPECT_EQ(ship->transportCapacity, 3);
    EXPECT_EQ(ship->unitTransported.size(), 2u);
    cargo.push_back(&h.Aboard(*ship));

    upgrade(UnitTypeEnum::Frigate);
    EXPECT_EQ(ship->transportCapacity, 2);
    EXPECT_EQ(ship->unitTransported.size(), 2u);

    upgrade(UnitTypeEnum::Ironclad);
    EXPECT_EQ(ship->transportCapacity, 0);
    EXPECT_TRUE(ship->unitTransported.empty());

    EXPECT_EQ(h.s.P(0).units.size(), units + 1) << "nobody lost";
    for (Unit* u : cargo) {
      EXPECT_FALSE(u->transportedInUnit) << "unit " << u->id;
      ASSERT_NE(u->Location(), nullptr);
      EXPECT_FALSE(u->Location()->IsUnderwater()) << "unit " << u->id << " ashore";
      if (inPort) {
        EXPECT_EQ(u->Location(), &at) << "unit " << u->id << " stays in port";
      }
      EXPECT_TRUE(u->MainObject().ActiveSelf());
    }
    h.s.ExpectListsInStep();
  }
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
