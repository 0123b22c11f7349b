#pragma once
// The enumerations of unit types, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// Kind of a unit.
enum class UnitTypeEnum : int {
  None = 0,
  Settler = 1,
  Worker = 2,
  Workboat = 3,
  Caravan = 4,
  CargoShip = 5,
  Warrior = 6,
  Scout = 7,
  Archer = 8,
  Spearman = 9,
  Swordsman = 10,
  Horseman = 11,
  Chariot = 12,
  Catapult = 13,
  Galley = 14,
  Trireme = 15,
  Pikeman = 16,
  Crossbowman = 17,
  Knight = 18,
  Trebuchet = 19,
  Caravel = 20,
  Musketeer = 21,
  Cannon = 22,
  Frigate = 23,
  Cavalry = 24,
  Rifleman = 25,
  Artillery = 26,
  Ironclad = 27,
  Destroyer = 28,
  Infantry = 29,
  Tank = 30,
  Fighter = 31,
  Bomber = 32,
  Submarine = 33,
  Carrier = 34,
  Battleship = 35,
  Transport = 36,
  Marine = 37,
  Helicopter = 38,
  JetFighter = 39,
  StealthBomber = 40,
  ModernArmor = 41,
  RocketArtillery = 42,
  AntiAir = 43,
  AtomicBomb = 44,
  NuclearSubmarine = 45,
  MissileCruiser = 46,
  Paratrooper = 47,
  MechInfantry = 48,
  CyborgSoldier = 49,
  HoverTank = 50,
  GuidedMissile = 51,
  NuclearMissile = 52,
  CombatDrone = 53,
  Barbarian = 54,
  Spy = 55,
  ModernWorker = 56,
  DroneWorker = 57,
  AirTransport = 58,
};

}  // namespace Kelvarin::Game

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Game::UnitTypeEnum::None) == 0);
