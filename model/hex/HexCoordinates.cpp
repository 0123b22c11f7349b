#include "model/hex/HexCoordinates.h"

#include <cmath>


namespace Kelvarin::Hex {

namespace {

// Points come from touches and rays; keep whatever they hold inside the int range, far
// off any map, rather than converting an infinity or NaN.
float Tame(float v) {
  constexpr float kLimit = 1.0e9f;
  if (!(v > -kLimit)) return -kLimit;
  if (!(v < kLimit)) return kLimit;
  return v;
}

}  // namespace

HexCoordinates HexCoordinates::FromPosition(Engine::Vec3 position) {
  float fx = Tame(position.x) / kHexColumnStep;
  float fy = -fx;
  float offset = Tame(position.z) / (kHexRowStep * 2.0f);
  fx -= offset;
  fy -= offset;
  // nearbyint rounds exact halves to the even neighbour under the default rounding mode.
  float rx = std::nearbyint(fx);
  float ry = std::nearbyint(fy);
  float rz = std::nearbyint(-fx - fy);
  auto ix = static_cast<std::int32_t>(rx);
  auto iy = static_cast<std::int32_t>(ry);
  auto iz = static_cast<std::int32_t>(rz);
  if (ix + iy + iz != 0) {
    float dX = std::fabs(fx - rx);
    float dY = std::fabs(fy - ry);
    float dZ = std::fabs(-fx - fy - rz);
    if (dX > dY && dX > dZ)
      ix = -iy - iz;
    else if (dZ > dY)
      iz = -ix - iy;
  }
  return {ix, iz};
}

namespace {

std::string Join(const HexCoordinates& c, const char* open, const char* separator,
                 const char* close) {
  std::string out(open);
  out.append(std::to_string(c.X())).append(separator);
  out.append(std::to_string(c.Y())).append(separator);
  out.append(std::to_string(c.Z())).append(close);
  return out;
}

}  // namespace

std::string HexCoordinates::ToString() const { return Join(*this, "(", ", ", ")"); }

std::string HexCoordinates::ToStringOnSeparateLines() const { return Join(*this, "", "\n", ""); }

void HexCoordinates::Save(BinaryWriter& writer) const {
  writer.WriteInt32(x);
  writer.WriteInt32(z);
}

HexCoordinates HexCoordinates::Load(BinaryReader& reader) {
  std::int32_t lx = reader.ReadInt32();
  std::int32_t lz = reader.ReadInt32();
  return {lx, lz};
}

}  // namespace Kelvarin::Hex
