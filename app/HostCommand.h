#pragma once

// `vdn host`: the LAN host alone, headless, as a hosting device runs it: the rules
// installed, the device's party a LAN game, the host on the game port and announced on
// the local network. It logs connections and parties and stops on SIGINT or SIGTERM.
//
//   vdn host [--port N] [--no-announce]

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "model/services/Utils.h"

namespace Kelvarin::App {

struct HostOptions {
  int port = 42495;  // 0: any free port (printed)
  bool announce = true;
};

std::optional<std::string> ParseHostOptions(const std::vector<std::string>& args, HostOptions& options);

// Hosts until `stopRequested` (asked a few times a second) says so. `started` is told
// the preferred interface's address and the port once the host listens. 0 on a clean stop.
int RunHost(const HostOptions& options, std::ostream& out, std::ostream& err,
            const std::function<bool()>& stopRequested,
            const std::function<void(const Utils::IPv4Address&, int)>& started = {});

int HostCommand(Context& ctx);

}  // namespace Kelvarin::App
