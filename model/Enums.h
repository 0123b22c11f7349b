#pragma once
// Every enumeration of the game with its values: the declarations and helpers of
// model/EnumTypes.h and each family of model/enums/. Include the one family a file names
// values of, so that a change to one family rebuilds only what uses it.
#include "model/EnumTypes.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/UnitTypeEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/AdvisorEnums.h"
#include "model/enums/InterfaceEnums.h"
#include "model/enums/WebEnums.h"
#include "model/enums/SpaceEnums.h"
