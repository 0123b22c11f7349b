/*
 * Runs a LAN host until told to stop. RunHost installs the rules, resets the global party to LAN
 * mode, starts the server and then, if wanted, the announcement, and polls a stop callback; the
 * command supplies one that waits for a signal.
 */
#include "app/HostCommand.h"

#include <signal.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "engine/Paths.h"
#include "model/party/Party.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "net/VDNNetworkDiscovery.h"
#include "net/VDNServer.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::App {

std::optional<std::string> ParseHostOptions(const std::vector<std::string>& args, HostOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--no-announce") {
      o.announce = false;
    } else if (arg == "--port") {
      if (i + 1 >= args.size()) return "--port needs a port number";
      const std::string& v = args[++i];
      int port = -1;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
      // The whole text must be a number in range: "80x", -1 and 65536 are refused, while 0 passes.
      if (ec != std::errc() || end != v.data() + v.size() || port < 0 || port > 65535)
        return "--port needs a port number from 0 to 65535";
      o.port = port;
    } else {
      return "unknown option " + arg;
    }
  }
  return std::nullopt;
}

int RunHost(const HostOptions& o, std::ostream& out, std::ostream& err, const std::function<bool()>& stopRequested,
            const std::function<void(const Utils::IPv4Address&, int)>& started) {
  std::optional<std::filesystem::path> assets = Engine::ProcessAssetsRoot();
  if (!assets) {
    err << "vdn host: no assets folder found (give --assets-dir DIR or set VDN_ASSETS_DIR)\n";
    return 1;
  }
  Game::InstallRules(*assets / "rules");
  // A hosting device's own party is a LAN game: resumed parties find their seats by
  // device id. A command run before in the process may have dropped the current party.
  if (!Game::Global::party) Game::Global::party = std::make_shared<Game::Party>();
  // A party already in the process is reused; its mode is set after the reset so that the reset
  // cannot undo it.
  Game::Global::party->Reset();
  Game::Global::party->mode = Game::PartyModeEnum::Lan;

  // The mutex and `line` are declared before the server and discovery that log through them, so
  // they outlive both.
  std::mutex outLock;
  auto line = [&](const std::string& text) {
    std::lock_guard g(outLock);
    out << text << "\n" << std::flush;
  };
  Net::VDNServer host;
  host.log = line;
  if (!host.Start(o.port)) {
    const std::string why = host.LastError();
    err << "vdn host: " << (why.empty() ? "cannot listen on port " + std::to_string(o.port) : why) << "\n";
    return 1;
  }
  Net::VDNNetworkDiscovery discovery;
  discovery.log = line;
  // Failing to announce is not fatal: hosting goes on.
  if (o.announce && !discovery.StartDiscovery(true)) line("announcing is not possible here; joining by address only");
  const std::string preferred = host.InterfaceConnected().ipAddress.ToString();
  line("hosting on " + preferred + " port " + std::to_string(host.Port()) +
       (preferred == "127.0.0.1" ? "" : " (and on 127.0.0.1 for this device)"));
  // Told only after the server has started, so the port is the server's own, even when 0 was asked
  // for.
  if (started) started(host.InterfaceConnected().ipAddress, host.Port());
  while (!stopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The announcement ends first, so the host is not advertised once it has stopped listening.
  discovery.Stop();
  host.Stop();
  line("stopped");
  return 0;
}

int HostCommand(Context& ctx) {
  HostOptions o;
  if (std::optional<std::string> error = ParseHostOptions(ctx.options.commandArgs, o)) {
    ctx.err << "vdn host: " << *error << "\n";
    return 2;
  }
  // Blocked before any thread starts, so every thread inherits it and the signals wait
  // here to be taken.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  const timespec step{0, 200 * 1000 * 1000};
  // sigtimedwait gives the signal's number when one arrives and -1 after 200 ms without one, so a
  // positive result means stop. With the 20 ms sleep in RunHost, the question is asked about every
  // 220 ms.
  const int rc = RunHost(o, ctx.out, ctx.err, [&] { return sigtimedwait(&stops, nullptr, &step) > 0; });
  // A further stop signal that came in during the shutdown is delivered here.
  pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
  return rc;
}

}  // namespace Kelvarin::App
