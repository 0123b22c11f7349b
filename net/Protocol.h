#pragma once
// The game protocol's codes and the value types its events carry. Events raised on the
// read thread carry only ids, coordinates and the received records as parsed JSON; the
// main thread resolves them against the live game, so a read thread never reads a
// party, player, unit or city while the main thread changes it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/Json.h"

namespace Kelvarin::Net {

namespace Codes {
inline constexpr const char* fc_InitPlayer = "C01";
inline constexpr const char* fc_CreateParty = "C02";
inline constexpr const char* fc_GetParties = "C03";
inline constexpr const char* fc_JoinParty = "C04";
inline constexpr const char* fc_SetPlayerCivilization = "C05";
inline constexpr const char* fc_QuitParty = "C06";
inline constexpr const char* fc_StartParty = "C07";
inline constexpr const char* fc_SendSavedParty = "C08";
inline constexpr const char* fc_SetStatus = "C09";
inline constexpr const char* fc_EndOfTurn = "C10";
inline constexpr const char* fc_SetAI = "C11";
inline constexpr const char* fc_SendRequestParty = "C12";
inline constexpr const char* fc_CivilizationEliminated = "C13";
inline constexpr const char* fc_DeleteParty = "C14";
inline constexpr const char* fc_MoveUnit = "C20";
inline constexpr const char* fc_NewCity = "C21";
inline constexpr const char* fc_DeleteUnit = "C22";
inline constexpr const char* fc_NewUnit = "C23";
inline constexpr const char* fc_DeleteCity = "C24";
inline constexpr const char* fc_UpdateUnit = "C25";
inline constexpr const char* fc_UpdateCity = "C26";
inline constexpr const char* fc_UpdatePlayer = "C27";
inline constexpr const char* fc_UpdateCell = "C28";
inline constexpr const char* fc_Combat = "C29";
inline constexpr const char* fc_SetCityOwner = "C30";
inline constexpr const char* fc_SendDiplomacyOffer = "C31";
inline constexpr const char* fc_SendDiplomacyResult = "C32";
inline constexpr const char* fc_SendDiplomacyEnd = "C33";
inline constexpr const char* fc_SendNotification = "C34";
inline constexpr const char* fc_UpgradeUnit = "C35";
inline constexpr const char* fc_SendTradeOffer = "C36";
inline constexpr const char* fc_SendTradeResult = "C37";
inline constexpr const char* fc_MoveCity = "C38";
inline constexpr const char* fc_CivilizationMet = "C39";
inline constexpr const char* fc_CreateSpy = "C40";
inline constexpr const char* fc_UpdateSpy = "C41";
inline constexpr const char* fc_DeleteSpy = "C42";
inline constexpr const char* fc_EndActionSpy = "C43";
inline constexpr const char* fc_EmbarkUnit = "C44";
inline constexpr const char* fc_DisembarkUnit = "C45";
inline constexpr const char* fc_SpaceCombat = "C46";
inline constexpr const char* fc_OnlinePartyInfo = "C90";
inline constexpr const char* fc_GetSavedParties = "C91";
inline constexpr const char* fc_GetPartyData = "C92";
inline constexpr const char* fs_PartyInfo = "S01";
inline constexpr const char* fs_SavedParty = "S02";
inline constexpr const char* fs_RequestSavedParty = "S03";
}  // namespace Codes

// A received record (a party, unit, city, spy, offer, route, combat result), as parsed.
using Record = std::shared_ptr<const Codec::JsonValue>;
using Records = std::vector<Record>;

// A player as messages name one: resolved by device id in a LAN party, by id otherwise.
struct PlayerRef {
  int id = 0;
  std::string deviceId;
  bool operator==(const PlayerRef&) const = default;
};

// A cell by its grid column and row.
struct CellRef {
  int x = 0;
  int z = 0;
  bool operator==(const CellRef&) const = default;
};

}  // namespace Kelvarin::Net
