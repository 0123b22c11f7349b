#pragma once
// Helpers shared by the whole game: raw-deflate compression of saved games and chat
// texts, streams from text, file extensions and hashes, exception texts, e-mail
// validation, point geometry on the map plane, IPv4 address mapping, the device's
// network interfaces, screen rectangles of interface elements, the particle query,
// small list helpers and the XML form of lists of records.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "codec/Bytes.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/ui/Rect.h"
#include "model/enums/InterfaceEnums.h"

namespace Kelvarin::Engine {
class Engine;
class Object;
namespace Ui {
class Canvas;
class RectTransform;
}  // namespace Ui
}  // namespace Kelvarin::Engine

namespace Kelvarin::Utils {

// A particle effect on a scene object; what the particle query asks of it.
class ParticleEffect : public Engine::Component {
 public:
  virtual bool IsPlaying() const = 0;
};

// One record of a list in its XML form: its element name and its fields in order, each
// an element holding text.
struct XmlRecord {
  std::string name;
  std::vector<std::pair<std::string, std::string>> fields;
  bool operator==(const XmlRecord&) const = default;
};

// An IPv4 address, bytes in network order.
struct IPv4Address {
  std::array<std::uint8_t, 4> bytes{};

  // Dotted decimal, "192.168.1.20".
  std::string ToString() const;
  // Exactly four dotted decimal numbers 0..255; nothing else.
  static std::optional<IPv4Address> Parse(std::string_view text);
  bool operator==(const IPv4Address&) const = default;
};

// An address as the sockets give it: four bytes for IPv4, sixteen for IPv6.
struct IPAddress {
  enum class Family { IPv4, IPv6 };
  Family family = Family::IPv4;
  std::array<std::uint8_t, 16> bytes{};  // IPv4 uses the first four

  static IPAddress FromIPv4(const IPv4Address& a);
  static IPAddress FromIPv6(const std::array<std::uint8_t, 16>& b);
};

// One IPv4 address of one network interface.
struct InterfaceInfo {
  InterfaceTypeEnum type = InterfaceTypeEnum::Ethernet;
  IPv4Address ipAddress;
  bool operator==(const InterfaceInfo&) const = default;
};

// What the operating system tells about one address of one interface, before the game
// decides whether it is worth listening on.
struct RawInterfaceAddress {
  std::string interfaceName;
  bool up = false;
  unsigned hardwareType = 0;  // ARPHRD_* from /sys/class/net/<name>/type
  bool wireless = false;      // /sys/class/net/<name>/wireless exists
  std::optional<IPv4Address> ipv4;  // empty for addresses of other families
};

class Utils {
 public:
  // Inflated texts larger than this are refused: a saved game or a received party copy
  // is a few megabytes at most, and a hostile stream must not exhaust memory.
  static constexpr std::size_t kMaxInflatedBytes = 256u * 1024u * 1024u;

  // ---- compression and streams ----
  // Raw DEFLATE (no zlib or gzip header), fastest level; texts as their UTF-8 bytes.
  static Codec::Bytes Compress(std::string_view text);
  static Codec::Bytes Compress(Codec::ByteSpan bytes);
  // Any conforming raw DEFLATE stream. Malformed data throws Codec::CodecError.
  static std::string UnCompress(Codec::ByteSpan bytes);
  static Codec::Bytes UnCompressToByteArray(Codec::ByteSpan bytes);
  // An in-memory stream holding the text, positioned at its start.
  static std::unique_ptr<std::istream> GenerateStreamFromString(std::string_view text);
  // Copies in blocks of 2048 bytes until the source runs dry; returns the bytes copied.
  // A destination that refuses bytes throws std::ios_base::failure.
  static std::int64_t CopyTo(std::istream& source, std::ostream& destination);

  // ---- files and texts ----
  static std::string GetExtension(std::string_view fileName, char separator);
  // MD5 of the file's bytes as lower-case hex. A missing or unreadable file throws
  // std::runtime_error.
  static std::string GetHashForFile(const std::filesystem::path& path);
  static std::string ConvertHashToString(Codec::ByteSpan bytes);
  // The message, then for each nested exception "\r\n" and its message.
  static std::string GetExceptionMessage(const std::exception& e);
  static std::string GetExceptionMessage(std::exception_ptr e);
  static bool ValidateEmail(std::string_view text);
  // Reverses characters (UTF-8 sequences stay whole).
  static std::string ReverseString(std::string_view text);

  // ---- scenes ----
  // Waits for the end of the frame, asks the engine for the scene and waits, a frame
  // end at a time, until it is the running one. An unknown scene ends the routine.
  static Engine::Routine LoadSceneAsync(Engine::Engine& engine, std::string sceneName);

  // ---- point geometry on the map plane ----
  // Heading in degrees from start to end in the x-z plane, clockwise from +z, in
  // [0, 360). The same point gives 0.
  static float GetAngleBetweenPoint(Engine::Vec3 start, Engine::Vec3 end);
  static Engine::Vec3 LerpByDistance(Engine::Vec3 start, Engine::Vec3 end, float distance);
  static Engine::Vec3 RotatePointAroundPivot(Engine::Vec3 point, Engine::Vec3 pivot,
                                             Engine::Quat rotation);
  static Engine::Vec3 GetPositionAroundPointXZ(Engine::Vec3 center, float distance,
                                               float angle);

  // ---- screen rectangles of interface elements (x, y, width, height in pixels) ----
  // The rectangle bounding the element's four corners as the screen shows them.
  static Engine::Ui::Rect GetScreenRect(const Engine::Ui::RectTransform& element);
  // From the first corner's screen point, sized by the fourth corner's minus the first's.
  static Engine::Ui::Rect GetScreenCoordinates(const Engine::Ui::RectTransform& element);
  // From the first corner's x and y as they are, sized by the third corner's minus the
  // first's (no projection).
  static Engine::Ui::Rect GetScreenCoordinates2(const Engine::Ui::RectTransform& element);
  // At (x + anchored x, screen height - y - anchored y), sized by the element's size
  // times its overall scale.
  static Engine::Ui::Rect RectTransformToScreenSpace(const Engine::Ui::RectTransform& element,
                                                      float screenHeight);
  // The nearest canvas on the element or above it, or none.
  static Engine::Ui::Canvas* GetCanvas(const Engine::Object& element);
  // Whether a particle effect on the object or below it is playing.
  static bool IsParticlePlaying(const Engine::Object& object);

  // ---- XML form of lists ----
  // <`listName`> holding one element per record. Nothing on success, else what failed.
  static std::optional<std::string> Serialize(const std::string& listName, const std::vector<XmlRecord>& records,
                                              std::string& xml);
  // The records of a list written so: the list element must be `listName`, each record
  // `recordName`. Nothing for empty text or text that is not such a list (logged).
  static std::optional<std::vector<XmlRecord>> Deserialize(std::string_view xml, std::string_view listName,
                                                           std::string_view recordName);

  // ---- network ----
  // IPv4 unchanged; any other address becomes its bytes 12 to 15 (the tail of an
  // IPv4-mapped IPv6 address).
  static IPv4Address MapToIPv4(const IPAddress& address);
  // Every IPv4 unicast address of every interface that is up and of a kind the LAN
  // host listens on, in the system's interface order.
  static std::vector<InterfaceInfo> GetInterfaces();
  // The kind the game gives an interface, or nothing for kinds it skips (loopback,
  // tunnels, ...).
  static std::optional<InterfaceTypeEnum> ClassifyInterface(unsigned hardwareType,
                                                            bool wireless);
  // The list GetInterfaces returns for what the system reported: grouped by interface
  // in order of first appearance, each interface's addresses in their order.
  static std::vector<InterfaceInfo> BuildInterfaceList(
      const std::vector<RawInterfaceAddress>& addresses);

  // ---- lists ----
  template <class T>
  static std::vector<T> ToNewList(const std::vector<T>& list) {
    return list;
  }
  // Each element's first occurrence, in order.
  template <class T>
  static std::vector<T> Distinct(const std::vector<T>& list) {
    std::vector<T> out;
    for (const T& v : list)
      if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    return out;
  }
  // Shuffles in place: each element in turn is taken out and put back at a position
  // drawn in [0, shortened count - 1). The draws are part of the game's random stream,
  // so the order of draws must not change.
  template <class T>
  static void Shift(std::vector<T>& list, Engine::RandomGenerator& random) {
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
      T item = std::move(list[i]);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      const int bound = static_cast<int>(list.size()) - 1;
      int pos = random.RangeInt(0, bound);
      // The generator gives 0 for the empty and one-element cases; keep the index
      // inside the list whatever a substituted generator returns.
      pos = std::clamp(pos, 0, static_cast<int>(list.size()));
      list.insert(list.begin() + pos, std::move(item));
    }
  }
  // The same with the running engine's generator (throws std::logic_error without one).
  template <class T>
  static void Shift(std::vector<T>& list) {
    Shift(list, CurrentRandom());
  }
  // False for an empty array.
  template <class T>
  static bool Contains(std::span<const T> array, const T& value) {
    return std::find(array.begin(), array.end(), value) != array.end();
  }
  template <class T>
  static bool Contains(const std::vector<T>* array, const T& value) {
    return array && Contains(std::span<const T>(*array), value);
  }

 private:
  static Engine::RandomGenerator& CurrentRandom();
};

}  // namespace Kelvarin::Utils
