#pragma once
// The online services' deployment settings, read from the preferences at start-up:
// "vdn_api_url" (the account service's base address, http or https), "vdn_ca_bundle"
// (the trusted authorities' PEM file; empty: the system's) and "vdn_game_port" (the world
// servers' game port). The cloud storage's are "vdn_dropbox_app_key" and its three hosts
// "vdn_dropbox_authorize_host", "vdn_dropbox_api_host", "vdn_dropbox_content_host" (http
// or https), and the app secret "vdn_dropbox_app_secret" from the protected store. A
// missing or unusable value keeps the shipped default; the cloud's are empty, so a build
// without them never calls out.
#include "engine/Preferences.h"

namespace Kelvarin::Net {

void ApplyOnlineSettings(const Engine::Preferences& preferences, const Engine::Preferences* secrets = nullptr);

}  // namespace Kelvarin::Net
