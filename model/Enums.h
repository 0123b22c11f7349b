#pragma once
// Every enumeration of the game, with the numbers that go into saved games, network
// messages and map files, and one name table per enumeration holding the value names as
// the rules data files spell them. The numbers are fixed: never renumber or reuse one;
// add new values at the end. docs/enumerations.md lists them all.
//
// EnumName(value) gives the value's name (empty for a number without one);
// ParseEnum<E>(name) gives the value of an exact, case-sensitive name or nothing;
// EnumFromInt<E>(n) gives the value when n is one of the enumeration's numbers.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace Kelvarin {

template <class E>
struct EnumEntry {
  E value;
  std::string_view name;
};

// Specialised below for every enumeration: its own name and its table in value order.
template <class E>
struct EnumTraits;

}  // namespace Kelvarin

namespace Kelvarin::Hex {

// Biome of a cell.
enum class HexBiomeEnum : int {
  Ocean = 0,
  DeepOcean = 1,
  Plain = 2,
  Grassland = 3,
  Forest = 4,
  Jungle = 5,
  Marsh = 6,
  Mountain = 7,
  Tundra = 8,
  Ice = 9,
  Lake = 10,
  Desert = 11,
  Snow = 12,
  None = 13,
};

// Size class of a generated island.
enum class HexIslandSizeEnum : int {
  None = 0,
  Small = 1,
  Medium = 2,
  Big = 3,
  ExtraBig = 4,
};

// Outline shape of a generated island.
enum class HexIslandShapeEnum : int {
  Square = 0,
  Perlin = 1,
  Radial = 2,
  Round = 3,
};

// Generation path of a world.
enum class HexWorldTypeEnum : int {
  Random = 0,
  Continents = 1,
  Fractal = 2,
  SeaInCenter = 3,
  Europe = 4,
  Earth = 5,
  Custom = 6,
  Water = 7,
  Load = 8,
};

// Climate column of the biome table.
enum class HexWorldClimatEnum : int {
  Barren = 0,
  Normal = 1,
  Wet = 2,
  Custom = 3,
  Random = 4,
};

// Named world size.
enum class HexWorldSizeEnum : int {
  VerySmall = 0,
  Small = 1,
  Medium = 2,
  Big = 3,
  Custom = 4,
};

// What the map editor places (HexMapEditor::FeatureEnum); a resource is its ResourceTypeEnum value plus 2.
enum class FeatureEnum : int {
  Nothing = 0,
  Clean = 1,
  River = 2,
  Milk = 3,
  Wheat = 4,
  Banana = 5,
  Corn = 6,
  Meat = 7,
  Fish = 8,
  Wine = 9,
  Gold = 10,
  Coal = 11,
  Horse = 12,
  Sheep = 13,
  Oil = 14,
  Uranium = 15,
  Sugar = 16,
  Iron = 17,
  Aluminium = 18,
  Stone = 19,
  Gems = 20,
  Marble = 21,
  Ivory = 22,
  Citrus = 23,
  Whale = 24,
  House = 25,
};

// Map editor brush (HexMapEditor::BrushSizeEnum): radius 0, 2 and 4 cells.
enum class BrushSizeEnum : int {
  Small = 0,
  Medium = 1,
  Big = 2,
};

// Victory condition of version-1 saved games.
enum class VictoryConditionEnum : int {
  None = 0,
  Supremacy = 1,
  Science = 2,
  Culture = 3,
  Score = 4,
};

}  // namespace Kelvarin::Hex

namespace Kelvarin::Game {

// How a party is played.
enum class PartyModeEnum : int {
  Standalone = 0,
  LocalMultiplayer = 1,
  Lan = 2,
  Online = 3,
};

// Lobby state of a party.
enum class PartyStatusEnum : int {
  None = 0,
  WaitingOnPlayers = 1,
  Starting = 2,
  Playing = 3,
};

// Lobby visibility of a party.
enum class PartyVisibilityEnum : int {
  Open = 0,
  Private = 1,
  Secret = 2,
};

// Who plays a player.
enum class PlayerControlEnum : int {
  Human = 0,
  AI = 1,
  Barbarian = 2,
};

// Network status of a player.
enum class PlayerStatusEnum : int {
  None = 0,
  Ready = 1,
  Busy = 2,
  Loading = 3,
  Playing = 4,
};

// Level of the computer players.
enum class AILevelEnum : int {
  Rookie = 0,
  Equal = 1,
  Prince = 2,
  King = 3,
};

// Era of technologies and players.
enum class EraEnum : int {
  None = 0,
  Ancient = 1,
  Classic = 2,
  Medieval = 3,
  Renaissance = 4,
  Industrial = 5,
  Modern = 6,
  Future = 7,
};

// Civilization of a player; None is the random choice.
enum class CivilizationEnum : int {
  None = 0,
  America = 1,
  Arabia = 2,
  Austria = 3,
  Aztec = 4,
  Brazil = 5,
  China = 6,
  Egypt = 7,
  England = 8,
  France = 9,
  Germany = 10,
  Greece = 11,
  India = 12,
  Japan = 13,
  Ottoman = 14,
  Persia = 15,
  Poland = 16,
  Portugal = 17,
  Russia = 18,
};

// Kind of a civilization ability; 13 to 22 are the custom abilities.
enum class CivilizationAbilityEnum : int {
  None = 0,
  NoMaintenanceCost = 1,
  CityBonus = 2,
  BonusIfAlreadyInCapital = 3,
  UnhappinessCitiesHalved = 4,
  DiscountTile50 = 5,
  FreeBuilding = 6,
  ConstructionBonus = 7,
  LuxuryResourceBonus = 8,
  MinerBuildingBonus = 9,
  TradeRouteBonus = 10,
  StrategicResourceBonus = 11,
  UnitBonus = 12,
  CustomMerchant = 13,
  CustomLandMaster = 14,
  CustomWorker = 15,
  CustomWarriorCode = 16,
  CustomFreeThought = 17,
  CustomMaritimeInfra = 18,
  CustomMerchantNavy = 19,
  CustomCulturalCenters = 20,
  CustomStartWithMoreGold = 21,
  CustomStartWithMoreTech = 22,
  ForestJungleBonus = 23,
  DesertMaster = 24,
  BonusUnitKilled = 25,
  Scientist = 26,
  ArmyBonus = 27,
};

// Relation between two players.
enum class DiplomacyTypeEnum : int {
  Unknown = 0,
  None = 1,
  Friend = 2,
  Ally = 3,
  War = 4,
};

// Kind of an entry of a diplomacy offer.
enum class DiplomacyOfferTypeEnum : int {
  Treaty = 0,
  Gold = 1,
  OpenBorders = 2,
  Technology = 3,
  DeclareWarOnPlayer = 4,
  ExchangeMaps = 5,
};

// Order of a spy.
enum class SpyActionEnum : int {
  Nothing = 0,
  MoveToCity = 1,
  Surveillance = 2,
  StealTechnology = 3,
  Sabotage = 4,
  Corruption = 5,
  CivilDisorder = 6,
  DefendCity = 7,
};

// Worked-cell focus of a city.
enum class CityManageEnum : int {
  Expansion = 0,
  Production = 1,
  Science = 2,
  Balanced = 3,
  Custom = 4,
  Gold = 5,
};

// What a city builds.
enum class ConstructTypeEnum : int {
  Nothing = 0,
  Unit = 1,
  Building = 2,
};

// What the city screen production list shows.
enum class UICityProductionModeEnum : int {
  Construction = 0,
  Buy = 1,
  Home = 2,
};

// Kind of an in-game notification.
enum class NotificationTypeEnum : int {
  None = 0,
  WonderBuilt = 1,
  UnitAttacked = 2,
  CityAttacked = 3,
  Ally = 4,
  War = 5,
  UnitKilled = 6,
  EnemyUnitApproaching = 7,
  CityLost = 8,
  SpyArrested = 9,
  SpySabotage = 10,
  SpyStealTech = 11,
  SpyCivilDisorder = 12,
  SpyCorruption = 13,
  SpyMovedToCity = 14,
  SpySurveillance = 15,
  SpyFailedAction = 16,
  UnitPromotion = 17,
  CityNoFood = 18,
};

// Key of an icon of the rules catalogue.
enum class IconTypeEnum : int {
  None = 0,
  Power = 1,
  Defense = 2,
  Move = 3,
  Visibility = 4,
  AttackRange = 5,
  HP = 6,
  Production = 7,
  Gold = 8,
  Search = 9,
  Culture = 10,
  Happy = 11,
  Food = 12,
  Health = 13,
  Military = 14,
  Marketing = 15,
  Research = 16,
  Manufacturing = 17,
  Land = 18,
  Naval = 19,
  Air = 20,
  Melee = 21,
  Ranged = 22,
  Hex = 23,
  Map = 24,
  Energy = 25,
  Maintenance = 26,
  SpyDefense = 27,
  NotificationWonder = 28,
  NotificationAttacked = 29,
  NotificationAlly = 30,
  NotificationWar = 31,
  NotificationUnitKilled = 32,
  NotificationUnitWarning = 33,
  NotificationSpyArrested = 34,
  NotificationSpySabotage = 35,
  NotificationSpyTech = 36,
  NotificationCityLost = 37,
  Trade = 38,
  Spy = 39,
  NA = 40,
  Army2 = 41,
  Army3 = 42,
  Promotion = 43,
  CityNoFood = 44,
};

// Resource of a cell.
enum class ResourceTypeEnum : int {
  None = 0,
  Milk = 1,
  Wheat = 2,
  Banana = 3,
  Corn = 4,
  Meat = 5,
  Fish = 6,
  Wine = 7,
  Gold = 8,
  Coal = 9,
  Horse = 10,
  Sheep = 11,
  Oil = 12,
  Uranium = 13,
  Sugar = 14,
  Iron = 15,
  Aluminium = 16,
  Stone = 17,
  Gems = 18,
  Marble = 19,
  Ivory = 20,
  Citrus = 21,
  Whale = 22,
};

// Improvement built by workers on a cell.
enum class TerrainImprovementTypeEnum : int {
  None = 0,
  Farm = 1,
  Fort = 2,
  Mine = 3,
  Pasture = 4,
  Plantation = 5,
  TradingPost = 6,
  FishingBoat = 7,
  Quarry = 8,
  Camp = 9,
  OilWell = 10,
  OffshorePlatform = 11,
  Dome = 12,
  LumberMill = 13,
};

// Road kind of a cell.
enum class UrbanImprovementTypeEnum : int {
  None = 0,
  Roads = 1,
  Railroads = 2,
  MagneticRoads = 3,
};

// Category of a building.
enum class BuildingCategoryEnum : int {
  None = 0,
  Health = 1,
  Culture = 2,
  Military = 3,
  Marketing = 4,
  Research = 5,
  Manufacturing = 6,
};

// Kind of a building; ChichenItza is another name of HagiaSofia.
enum class BuildingTypeEnum : int {
  None = 0,
  Shrine = 1,
  Monument = 2,
  Granary = 3,
  Barracks = 4,
  Walls = 5,
  StoneWorks = 6,
  Library = 7,
  Temple = 8,
  Aqueduct = 9,
  Market = 10,
  Colosseum = 11,
  Lighthouse = 12,
  Forum = 13,
  Mint = 14,
  Stable = 15,
  Courthouse = 16,
  Amphitheater = 17,
  Castle = 18,
  Forge = 19,
  Bank = 20,
  Harbor = 21,
  Workshop = 22,
  Armory = 23,
  Observatory = 24,
  PaperMill = 25,
  SeaPort = 26,
  Factory = 27,
  Hospital = 28,
  PublicSchool = 29,
  Windmill = 30,
  HydroPlant = 31,
  PowerPlant = 32,
  StockExchange = 33,
  BroadcastTower = 34,
  ResearchLab = 35,
  MilitaryBase = 36,
  Stadium = 37,
  PoliceStation = 38,
  NuclearPlant = 39,
  MedicalLab = 40,
  Zoo = 41,
  SolarPlant = 42,
  HydroponicFarm = 43,
  MilitaryAcademy = 44,
  University = 45,
  Theatre = 46,
  Museum = 47,
  Ironworks = 48,
  NationalCollege = 49,
  NationalEpic = 50,
  HeroicEpic = 51,
  Pyramids = 52,
  Stonehenge = 53,
  HangingGardens = 54,
  GreatLighthouse = 55,
  Colossus = 56,
  GreatLibrary = 57,
  TempleOfArtemis = 58,
  Oracle = 59,
  HagiaSofia = 60,
  GreatWall = 61,
  AngkorWat = 62,
  MachuPicchu = 63,
  HimejiCastle = 64,
  ForbiddenPalace = 65,
  NotreDame = 66,
  Alhambra = 67,
  SistineChapel = 68,
  LeaningTower = 69,
  PorcelainTower = 70,
  TajMahal = 71,
  Kremlin = 72,
  BigBen = 73,
  Louvre = 74,
  Pentagon = 75,
  EiffelTower = 76,
  StatueOfLiberty = 77,
  BrandenburgGate = 78,
  GlobeTheatre = 79,
  HubbleTelescope = 80,
  Wealth = 81,
  Science = 82,
  Bunker = 83,
  Airport = 84,
  NationalIntelligenceAgency = 85,
  HooverDam = 86,
  CristoRedentor = 87,
  SydneyOperaHouse = 88,
  ManhattanProject = 89,
  ApolloProgram = 90,
  UnitedNations = 91,
  GreatFirewall = 92,
  InternationalSpaceStation = 93,
  FusionReactor = 94,
  BlueSkyTower = 95,
  SatrapCourt = 96,
  Hanse = 97,
  DucalStable = 98,
  Feitoria = 99,
  FloatingGardens = 100,
  Krepost = 101,
  Pelourinho = 102,
  CoffeeHouse = 103,
  CNTower = 104,
  Dojo = 105,
  Stepwell = 106,
  Odeon = 107,
  BurialTomb = 108,
  Chateau = 109,
  PaperMaker = 110,
  Skyscraper = 111,
  RoyalExchange = 112,
  Madrasa = 113,
  Hammam = 114,
  Supermarket = 115,
  RecyclingCenter = 116,
  BombShelter = 117,
  CityShield = 118,
  CityJet = 119,
  AutonomousCenterLevel1 = 120,
  AutonomousCenterLevel2 = 121,
  AutonomousFactoryLevel1 = 122,
  AutonomousFactoryLevel2 = 123,
  OceanFarm = 124,
  TidalPlant = 125,
  Arcology = 126,
  RegenerationCenter = 127,
  QuantumLab = 128,
  Spaceport = 129,
  MoonBase = 130,
  ResourceExtractor = 131,
  SpaceRocketLauncher = 132,
  EnergyModule = 133,
  LunarLab = 134,
  LunarHabitat = 135,
  ChichenItza = HagiaSofia,  // the same building under another name
};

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

// Category of a unit type.
enum class UnitCategoryEnum : int {
  None = 0,
  Civilian = 1,
  Infantry = 2,
  Mounted = 3,
  Archery = 4,
  Siege = 5,
  Armor = 6,
  Recon = 7,
  Warship = 8,
  Submarine = 9,
  Fighter = 10,
  Bomber = 11,
  Bomb = 12,
  Missile = 13,
  Carrier = 14,
  Transport = 15,
  Helicopter = 16,
};

// Where a unit moves.
enum class UnitDimensionEnum : int {
  None = 0,
  Land = 1,
  Naval = 2,
  Air = 3,
  Space = 4,
};

// How a unit fights.
enum class UnitCombatTypeEnum : int {
  None = 0,
  Melee = 1,
  Ranged = 2,
};

// Map symbol of a unit type.
enum class UnitSymbolEnum : int {
  None = 0,
  Infantry = 1,
  Mounted = 2,
  Ranged = 3,
  Siege = 4,
  Armor = 5,
  Recon = 6,
  Civilian = 7,
  Ship = 8,
  Submarine = 9,
  Carrier = 10,
  Fighter = 11,
  Bomber = 12,
  Missile = 13,
  Spy = 14,
  Transport = 15,
  Helicopter = 16,
};

// Order of a unit.
enum class UnitActionEnum : int {
  None = 0,
  Nothing = 1,
  Move = 2,
  Defend = 3,
  Attack = 4,
  Bombarde = 5,
  Improve = 6,
  Rest = 7,
  Repair = 8,
  Clean = 9,
  City = 10,
  Trade = 11,
  Disband = 12,
  Alert = 13,
  Explore = 14,
  AutoImprove = 15,
  Upgrade = 16,
  Promotion = 17,
  RoadTo = 18,
  AirTransport = 19,
  Terraform = 20,
  TacticMove = 21,
  TacticReady = 22,
  Army = 23,
  Embark = 24,
  Disembark = 25,
  SelectTargetForSpaceBuilding = 26,
  WaitingOnBoat = 27,
};

// Kind of a unit ability.
enum class UnitAbilityTypeEnum : int {
  None = 0,
  BaseBonus = 1,
  CityBonus = 2,
  RangedBonus = 3,
  BonusAgainstUnitType = 4,
  IgnoreTerrainCost = 5,
  NoDefenseBonus = 6,
  CannotEnterDeepOcean = 7,
  Withdraw = 8,
  Interception = 9,
  Evasion = 10,
  CanSee = 11,
  HealUnits = 12,
  Carry = 13,
  Invisible = 14,
  CannotCaptureCity = 15,
  CanMoveOnRiver = 16,
  Heal = 17,
  NumAttackBonus = 18,
};

// Promotion a unit can take.
enum class UnitPromotionEnum : int {
  None = 0,
  Combat1 = 1,
  Combat2 = 2,
  Combat3 = 3,
  Shock1 = 4,
  Shock2 = 5,
  Drill1 = 6,
  Drill2 = 7,
  Cover1 = 8,
  Cover2 = 9,
  Accuracy1 = 10,
  Accuracy2 = 11,
  Barrage1 = 12,
  Barrage2 = 13,
  Mobility = 14,
  Blitz = 15,
  Medic1 = 16,
  Medic2 = 17,
  Sentry = 18,
  Woodsman = 19,
  Amphibious = 20,
  CityAssault1 = 21,
  CityAssault2 = 22,
  CityGarrison1 = 23,
  CityGarrison2 = 24,
  Boarding1 = 25,
  Boarding2 = 26,
  Coastal1 = 27,
  Coastal2 = 28,
  Interception1 = 29,
  Interception2 = 30,
  Evasion1 = 31,
  Evasion2 = 32,
  DogFighting1 = 33,
  DogFighting2 = 34,
  Withdrawal = 35,
};

// Technology.
enum class TechnologyTypeEnum : int {
  None = 0,
  Agriculture = 1,
  Pottery = 2,
  Animal_Husbandry = 3,
  Archery = 4,
  Mining = 5,
  Sailing = 6,
  Calendar = 7,
  Writing = 8,
  Trapping = 9,
  The_Wheel = 10,
  Masonry = 11,
  Bronze_Working = 12,
  Optics = 13,
  Horseback_Riding = 14,
  Mathematics = 15,
  Construction = 16,
  Philosophy = 17,
  Iron_Working = 18,
  Currency = 19,
  Literature = 20,
  Drama = 21,
  Engineering = 22,
  Monarchy = 23,
  Mysticism = 24,
  Theology = 25,
  Civil_Service = 26,
  Guilds = 27,
  Chivalry = 28,
  Machinery = 29,
  Feudalism = 30,
  Compass = 31,
  Astronomy = 32,
  Education = 33,
  Physics = 34,
  Steel = 35,
  Banking = 36,
  Navigation = 37,
  Printing_Press = 38,
  Gunpowder = 39,
  Acoustics = 40,
  Architecture = 41,
  Economics = 42,
  Chemistry = 43,
  Metallurgy = 44,
  Scientific_Theory = 45,
  Military_Science = 46,
  Theory_Of_Gravity = 47,
  Magnetism = 48,
  Fertilizer = 49,
  Democracy = 50,
  Steam_Power = 51,
  Rifling = 52,
  Industrialization = 53,
  Electricity = 54,
  Flight = 55,
  Railroad = 56,
  Biology = 57,
  Dynamite = 58,
  Refining = 59,
  Combustion = 60,
  Replaceable_Parts = 61,
  Electronics = 62,
  Radio = 63,
  Ballistics = 64,
  Plastics = 65,
  Atomic_Theory = 66,
  Penicillin = 67,
  Radar = 68,
  Telecommunication = 69,
  Rocketry = 70,
  Computers = 71,
  Nuclear_Fission = 72,
  Combined_Arms = 73,
  Ecology = 74,
  The_Internet = 75,
  Satellites = 76,
  Robotics = 77,
  Lasers = 78,
  Nanotechnology = 79,
  Genetics = 80,
  Vertical_Farming = 81,
  Fusion = 82,
  Stealth = 83,
  Advanced_Ballistics = 84,
  Mobile_Tactics = 85,
  Particle_Physics = 86,
  Artificial_Intelligence = 87,
  Space_Colonization = 88,
  Floating_Cities = 89,
  Future_Tech = 90,
};

// Category of a technology on the tree screen.
enum class TechnologyCategoryEnum : int {
  None = 0,
  Health = 1,
  Army = 2,
  Money = 3,
  Culture = 4,
  Search = 5,
  Expansion = 6,
};

// Kind of a combat outcome.
enum class CombatResultTypeEnum : int {
  None = 0,
  Balance = 1,
  LowVictory = 2,
  HighVictory = 3,
  CompleteVictory = 4,
  LowDefeat = 5,
  HighDefeat = 6,
  CompleteDefeat = 7,
};

// Projectile of a unit volley.
enum class WeaponTypeEnum : int {
  None = 0,
  Arrow = 1,
  Rock = 2,
  Sword = 3,
  Missile = 4,
  Nuke = 5,
  Musket = 6,
  MachineGun = 7,
  HeavyMachineGun = 8,
  LaserBlue = 9,
  LaserRed = 10,
  FastMissile = 11,
  SpaceRocket = 12,
};

// Explosion effect.
enum class ExplosionTypeEnum : int {
  None = 0,
  Explosion1 = 1,
  Explosion2 = 2,
  Explosion3 = 3,
  Obus = 4,
  BigObus = 5,
  SmallExplosion = 6,
  FastObus = 7,
};

// Which advisor speaks.
enum class AdvisorTypeEnum : int {
  None = 0,
  Domestic = 1,
  Economic = 2,
  Military = 3,
  Scientist = 4,
};

// Moment an advisor event belongs to.
enum class AdvisorEventTypeEnum : int {
  None = 0,
  WhenGameStarted = 1,
  TechnologyEarned = 2,
  UnitTypeConstructed = 3,
  UnitDimensionConstructed = 4,
  EnemyUnitApproaching = 5,
  BenefitExchangeWithOther = 6,
  HelpNeededForCity = 7,
  HelpNeededForOther = 8,
  TechnologySuggestion = 9,
  UnitSuggestion = 10,
  Explanation = 11,
  CityConstructed = 12,
  CoastalCityConstructed = 13,
};

// Where the advisor box stands.
enum class AdvisorScreenPosEnum : int {
  Center = 0,
  UpRight = 1,
  UpLeft = 2,
  Left = 3,
  Right = 4,
  DownRight = 5,
  DownLeft = 6,
  CenterUp = 7,
  CenterDown = 8,
};

// Pointer of the advisor box.
enum class AdvisorTooltipArrow : int {
  None = 0,
  Left = 1,
  Top = 2,
  Right = 3,
  Bottom = 4,
  TopLeft = 5,
  TopRight = 6,
  BottomLeft = 7,
  BottomRight = 8,
};

}  // namespace Kelvarin::Game

namespace Kelvarin::Anim {

// Flight of a projectile (Missile::MissileTypeEnum).
enum class MissileTypeEnum : int {
  Guided = 0,
  Predictive = 1,
  SolSol = 2,
};

// Simple interface animation (SimpleAnimUI::AnimTypeEnum).
enum class AnimTypeEnum : int {
  Translate = 0,
  Scale = 1,
  TranslateAndScale = 2,
};

}  // namespace Kelvarin::Anim

namespace Kelvarin::UI {

// City cell marker style (UIWorkingTerrain::StyleEnum).
enum class StyleEnum : int {
  AutomaticWorking = 0,
  CustomWorking = 1,
  Buy = 2,
  MoveFloatingCity = 3,
};

// Answer of the OK/Cancel box (UIInputBox::InputBoxResponseEnum).
enum class InputBoxResponseEnum : int {
  Ok = 0,
  Cancel = 1,
};

// Where a browsed file lives.
enum class FileBrowserStorageEnum : int {
  Local = 0,
  DropBox = 1,
};

}  // namespace Kelvarin::UI

namespace Kelvarin::Utils {

// Kind of a network interface.
enum class InterfaceTypeEnum : int {
  Ethernet = 0,
  Wireless = 1,
  Modem = 2,
};

}  // namespace Kelvarin::Utils

namespace Kelvarin::Net {

// HTTP method; the value name is the method sent.
enum class WebApiMethodsEnum : int {
  GET = 0,
  POST = 1,
  PUT = 2,
  PATCH = 3,
  DELETE = 4,
};

// Dropbox upload mode.
enum class UploadModeEnum : int {
  add = 0,
  overwrite = 1,
  update = 2,
};

// Relation between two accounts.
enum class UserRelationEnum : int {
  Unknown = 0,
  InvitationSent = 1,
  Refused = 2,
  Friend = 3,
  Blocked = 4,
};

}  // namespace Kelvarin::Net

namespace Kelvarin::Game::Space {

// Kind of a galaxy object.
enum class SpaceObjectTypeEnum : int {
  None = 0,
  SolarSystem = 1,
  Planet = 2,
  Building = 3,
  SpaceShip = 4,
  Notification = 5,
};

// Kind of a star.
enum class StarTypeEnum : int {
  None = 0,
  RedStar = 1,
  BlueStar = 2,
  GreenStar = 3,
};

// Kind of a planet.
enum class PlanetTypeEnum : int {
  None = 0,
  Alien = 1,
  Earthlike = 2,
  Gas = 3,
  Ice = 4,
  Lava = 5,
  Oceanic = 6,
  Rock = 7,
  Sand = 8,
};

// Hull of a space ship.
enum class SpaceShipHullEnum : int {
  None = 0,
  Scout = 1,
};

// Visibility of a galaxy place.
enum class PlaceVisibilityEnum : int {
  None = 0,
  Hidden = 1,
  CanExplore = 2,
  Visible = 3,
};

// Galaxy building (distinct from the game one).
enum class BuildingTypeEnum : int {
  None = 0,
};

// Galaxy troop kind.
enum class TroopTypeEnum : int {
  None = 0,
};

// Galaxy troop dimension.
enum class TroopDimensionEnum : int {
  None = 0,
};

// Galaxy action.
enum class ActionEnum : int {
  None = 0,
};

}  // namespace Kelvarin::Game::Space

namespace Kelvarin {

template <>
struct EnumTraits<Kelvarin::Hex::HexBiomeEnum> {
  static constexpr std::string_view typeName = "HexBiomeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexBiomeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::HexIslandSizeEnum> {
  static constexpr std::string_view typeName = "HexIslandSizeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexIslandSizeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::HexIslandShapeEnum> {
  static constexpr std::string_view typeName = "HexIslandShapeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexIslandShapeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::HexWorldTypeEnum> {
  static constexpr std::string_view typeName = "HexWorldTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexWorldTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::HexWorldClimatEnum> {
  static constexpr std::string_view typeName = "HexWorldClimatEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexWorldClimatEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::HexWorldSizeEnum> {
  static constexpr std::string_view typeName = "HexWorldSizeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexWorldSizeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::FeatureEnum> {
  static constexpr std::string_view typeName = "FeatureEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::FeatureEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::BrushSizeEnum> {
  static constexpr std::string_view typeName = "BrushSizeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::BrushSizeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::VictoryConditionEnum> {
  static constexpr std::string_view typeName = "VictoryConditionEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::VictoryConditionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::PartyModeEnum> {
  static constexpr std::string_view typeName = "PartyModeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::PartyModeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::PartyStatusEnum> {
  static constexpr std::string_view typeName = "PartyStatusEnum";
  static std::span<const EnumEntry<Kelvarin::Game::PartyStatusEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::PartyVisibilityEnum> {
  static constexpr std::string_view typeName = "PartyVisibilityEnum";
  static std::span<const EnumEntry<Kelvarin::Game::PartyVisibilityEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::PlayerControlEnum> {
  static constexpr std::string_view typeName = "PlayerControlEnum";
  static std::span<const EnumEntry<Kelvarin::Game::PlayerControlEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::PlayerStatusEnum> {
  static constexpr std::string_view typeName = "PlayerStatusEnum";
  static std::span<const EnumEntry<Kelvarin::Game::PlayerStatusEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::AILevelEnum> {
  static constexpr std::string_view typeName = "AILevelEnum";
  static std::span<const EnumEntry<Kelvarin::Game::AILevelEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::EraEnum> {
  static constexpr std::string_view typeName = "EraEnum";
  static std::span<const EnumEntry<Kelvarin::Game::EraEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::CivilizationEnum> {
  static constexpr std::string_view typeName = "CivilizationEnum";
  static std::span<const EnumEntry<Kelvarin::Game::CivilizationEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::CivilizationAbilityEnum> {
  static constexpr std::string_view typeName = "CivilizationAbilityEnum";
  static std::span<const EnumEntry<Kelvarin::Game::CivilizationAbilityEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::DiplomacyTypeEnum> {
  static constexpr std::string_view typeName = "DiplomacyTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::DiplomacyTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::DiplomacyOfferTypeEnum> {
  static constexpr std::string_view typeName = "DiplomacyOfferTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::DiplomacyOfferTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::SpyActionEnum> {
  static constexpr std::string_view typeName = "SpyActionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::SpyActionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::CityManageEnum> {
  static constexpr std::string_view typeName = "CityManageEnum";
  static std::span<const EnumEntry<Kelvarin::Game::CityManageEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::ConstructTypeEnum> {
  static constexpr std::string_view typeName = "ConstructTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::ConstructTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UICityProductionModeEnum> {
  static constexpr std::string_view typeName = "UICityProductionModeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UICityProductionModeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::NotificationTypeEnum> {
  static constexpr std::string_view typeName = "NotificationTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::NotificationTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::IconTypeEnum> {
  static constexpr std::string_view typeName = "IconTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::IconTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::ResourceTypeEnum> {
  static constexpr std::string_view typeName = "ResourceTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::ResourceTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::TerrainImprovementTypeEnum> {
  static constexpr std::string_view typeName = "TerrainImprovementTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::TerrainImprovementTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UrbanImprovementTypeEnum> {
  static constexpr std::string_view typeName = "UrbanImprovementTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UrbanImprovementTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::BuildingCategoryEnum> {
  static constexpr std::string_view typeName = "BuildingCategoryEnum";
  static std::span<const EnumEntry<Kelvarin::Game::BuildingCategoryEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::BuildingTypeEnum> {
  static constexpr std::string_view typeName = "BuildingTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::BuildingTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitTypeEnum> {
  static constexpr std::string_view typeName = "UnitTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitCategoryEnum> {
  static constexpr std::string_view typeName = "UnitCategoryEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitCategoryEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitDimensionEnum> {
  static constexpr std::string_view typeName = "UnitDimensionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitDimensionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitCombatTypeEnum> {
  static constexpr std::string_view typeName = "UnitCombatTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitCombatTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitSymbolEnum> {
  static constexpr std::string_view typeName = "UnitSymbolEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitSymbolEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitActionEnum> {
  static constexpr std::string_view typeName = "UnitActionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitActionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitAbilityTypeEnum> {
  static constexpr std::string_view typeName = "UnitAbilityTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitAbilityTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitPromotionEnum> {
  static constexpr std::string_view typeName = "UnitPromotionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitPromotionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::TechnologyTypeEnum> {
  static constexpr std::string_view typeName = "TechnologyTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::TechnologyTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::TechnologyCategoryEnum> {
  static constexpr std::string_view typeName = "TechnologyCategoryEnum";
  static std::span<const EnumEntry<Kelvarin::Game::TechnologyCategoryEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::CombatResultTypeEnum> {
  static constexpr std::string_view typeName = "CombatResultTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::CombatResultTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::WeaponTypeEnum> {
  static constexpr std::string_view typeName = "WeaponTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::WeaponTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::ExplosionTypeEnum> {
  static constexpr std::string_view typeName = "ExplosionTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::ExplosionTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::AdvisorTypeEnum> {
  static constexpr std::string_view typeName = "AdvisorTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::AdvisorTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::AdvisorEventTypeEnum> {
  static constexpr std::string_view typeName = "AdvisorEventTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::AdvisorEventTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::AdvisorScreenPosEnum> {
  static constexpr std::string_view typeName = "AdvisorScreenPosEnum";
  static std::span<const EnumEntry<Kelvarin::Game::AdvisorScreenPosEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::AdvisorTooltipArrow> {
  static constexpr std::string_view typeName = "AdvisorTooltipArrow";
  static std::span<const EnumEntry<Kelvarin::Game::AdvisorTooltipArrow>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Anim::MissileTypeEnum> {
  static constexpr std::string_view typeName = "MissileTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Anim::MissileTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Anim::AnimTypeEnum> {
  static constexpr std::string_view typeName = "AnimTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Anim::AnimTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::UI::StyleEnum> {
  static constexpr std::string_view typeName = "StyleEnum";
  static std::span<const EnumEntry<Kelvarin::UI::StyleEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::UI::InputBoxResponseEnum> {
  static constexpr std::string_view typeName = "InputBoxResponseEnum";
  static std::span<const EnumEntry<Kelvarin::UI::InputBoxResponseEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::UI::FileBrowserStorageEnum> {
  static constexpr std::string_view typeName = "FileBrowserStorageEnum";
  static std::span<const EnumEntry<Kelvarin::UI::FileBrowserStorageEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Utils::InterfaceTypeEnum> {
  static constexpr std::string_view typeName = "InterfaceTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Utils::InterfaceTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Net::WebApiMethodsEnum> {
  static constexpr std::string_view typeName = "WebApiMethodsEnum";
  static std::span<const EnumEntry<Kelvarin::Net::WebApiMethodsEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Net::UploadModeEnum> {
  static constexpr std::string_view typeName = "UploadModeEnum";
  static std::span<const EnumEntry<Kelvarin::Net::UploadModeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Net::UserRelationEnum> {
  static constexpr std::string_view typeName = "UserRelationEnum";
  static std::span<const EnumEntry<Kelvarin::Net::UserRelationEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::SpaceObjectTypeEnum> {
  static constexpr std::string_view typeName = "SpaceObjectTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::SpaceObjectTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::StarTypeEnum> {
  static constexpr std::string_view typeName = "StarTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::StarTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::PlanetTypeEnum> {
  static constexpr std::string_view typeName = "PlanetTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::PlanetTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::SpaceShipHullEnum> {
  static constexpr std::string_view typeName = "SpaceShipHullEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::SpaceShipHullEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::PlaceVisibilityEnum> {
  static constexpr std::string_view typeName = "PlaceVisibilityEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::PlaceVisibilityEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::BuildingTypeEnum> {
  static constexpr std::string_view typeName = "BuildingTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::BuildingTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::TroopTypeEnum> {
  static constexpr std::string_view typeName = "TroopTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::TroopTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::TroopDimensionEnum> {
  static constexpr std::string_view typeName = "TroopDimensionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::TroopDimensionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::ActionEnum> {
  static constexpr std::string_view typeName = "ActionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::ActionEnum>> Entries();
};

template <class E>
concept GameEnum = requires { EnumTraits<E>::Entries(); };

template <GameEnum E>
std::string_view EnumName(E value) {
  for (const auto& entry : EnumTraits<E>::Entries()) {
    if (entry.value == value) return entry.name;
  }
  return {};
}

template <GameEnum E>
std::optional<E> ParseEnum(std::string_view name) {
  for (const auto& entry : EnumTraits<E>::Entries()) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

template <GameEnum E>
std::optional<E> EnumFromInt(long long number) {
  for (const auto& entry : EnumTraits<E>::Entries()) {
    if (static_cast<long long>(entry.value) == number) return entry.value;
  }
  return std::nullopt;
}

template <GameEnum E>
constexpr int ToInt(E value) {
  return static_cast<int>(value);
}

}  // namespace Kelvarin
