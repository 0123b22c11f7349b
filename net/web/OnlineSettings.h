#pragma once
// The online services' deployment settings, read from the preferences at start-up:
// "vdn_api_url" (the account service's base address, http or https), "vdn_ca_bundle"
// (the trusted authorities' PEM file; empty: the system's) and "vdn_game_port" (the world
// servers' game port). A missing or unusable value keeps the shipped default.
#include "engine/Preferences.h"

namespace Kelvarin::Net {

void ApplyOnlineSettings(const Engine::Preferences& preferences);

}  // namespace Kelvarin::Net
