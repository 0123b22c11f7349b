/*
 * Keeps one random identifier text in a file: a call reads and checks the stored text first, and
 * when none passes it generates a new one, writes it back and returns it.
 */
#include "engine/Device.h"

#include <cstdint>
#include <random>

#include "engine/Files.h"

namespace Kelvarin::Engine {
namespace {

bool Plausible(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (unsigned char c : id) {
    // This turns down a space inside the text as well as control and non-ASCII bytes.
    if (c <= ' ' || c >= 0x7f) return false;
  }
  return true;
}

// A version-4 GUID text in the usual 8-4-4-4-12 lower-case form.
std::string RandomGuidText() {
  std::random_device source;
  std::uint8_t bytes[16];
  for (auto& b : bytes) b = static_cast<std::uint8_t>(source());
  // Marks the version and keeps the low four random bits: 0xab becomes 0x4b.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  // Sets the top two bits to binary 10, so 0xff becomes 0xbf.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0f];
  }
  return out;
}

}  // namespace

std::string DeviceUniqueIdentifier(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "device-id";
  if (auto stored = ReadFile(file)) {
    std::string id = *stored;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (Plausible(id)) return id;
  }
  std::string id = RandomGuidText();
  WriteFileAtomic(file, id + "\n");
  return id;
}

}  // namespace Kelvarin::Engine
