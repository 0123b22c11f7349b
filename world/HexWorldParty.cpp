// Who is left in the party, and the naming of a new network game.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "codec/Base64.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "world/HexWorld.h"
#include "world/TurnProtocolSlots.h"
#include "model/enums/InterfaceEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game {

namespace {

constexpr std::size_t kMaxPartyNameCodePoints = 50;

// Bytes of the UTF-8 sequence that starts with `lead`; 1 for a stray byte, which then
// counts as one character of its own.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

bool HexWorld::CheckIfPartyHasHumanPlayers() const {
  const Party* party = Global::party.get();
  return party && std::any_of(party->players.begin(), party->players.end(),
                              [](const auto& p) { return p && p->control == PlayerControlEnum::Human; });
}

std::string HexWorld::CleanPartyName(std::string_view text) {
  std::string out;
  std::size_t codePoints = 0;
  for (std::size_t i = 0; i < text.size() && codePoints < kMaxPartyNameCodePoints;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = std::min(SequenceLength(lead), text.size() - i);
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        length = k;
        break;
      }
    const std::string_view piece = text.substr(i, length);
    i += length;
    // The name travels inside single-quoted records and lobby lists: a quote would end
    // the text early, a control character would break the line it is shown on.
    if (piece == "'") continue;
    if (length == 1 && (lead < 0x20 || lead == 0x7F)) continue;
    if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(piece[1]) < 0xA0) continue;  // C1 controls
    out += piece;
    ++codePoints;
  }
  return out;
}

void HexWorld::PartyNameEntered(UI::InputBoxResponseEnum, const std::string& text) {
  std::shared_ptr<Party> party = Global::party;
  if (!party) return;
  party->name = CleanPartyName(text);
  TurnProtocolSlot* net = TurnProtocolSlot::Instance();
  const std::string file = Global::tempFolder + "/netparty.vdnn";
  if (AutoSave(file) && net) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    net->SendSavedParty(Codec::EncodeBase64(bytes));
  }
  if (!net) return;
  if (party->numAI > 0 || !party->noBarbarians) net->SetAI();
  net->SetStatus(PlayerStatusEnum::Playing);
  if (party->mode == PartyModeEnum::Online) net->SaveOnlinePartyInfo();
}

}  // namespace Kelvarin::Game
