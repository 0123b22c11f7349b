/*
 * Keeps a pixel buffer of the whole map, one hexagon stamp per cell, and uploads it to a texture
 * at the end of each pass. Init checks the grid, fixes the sizes and the map units per pixel, then
 * paints; Update repaints, calling Init first if there is no texture. Each visible cell painted
 * also widens a bounding box, and that box is the part of the texture shown. MapPointAt and
 * FractionOf both convert through this box, which makes them inverses once a texture exists.
 */
#include "ui/hud/MiniMapPainter.h"

#include <algorithm>
#include <cmath>

#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::UI {

namespace {
// How far the west edge and the south tip of the first cell lie from its centre.
constexpr float kWestEdge = 8.660254f, kSouthTip = 10.0f;
}  // namespace

Engine::Color StampImage::At(int k, int j) const {
  if (k < 0 || j < 0 || k >= width || j >= height) return {0, 0, 0, 0};
  const auto i = static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(k);
  // A pixel list shorter than width times height also reads as transparent where it ends.
  return i < pixels.size() ? pixels[i] : Engine::Color{0, 0, 0, 0};
}

StampImage HexagonStamp(Engine::Color fill) {
  // Ten pixels across and eleven high: rows of stamps three quarters of a stamp apart
  // then tile like the map's cells.
  StampImage s{10, 11, {}};
  s.pixels.assign(110, {0, 0, 0, 0});
  const float cx = 5, cy = 5, r = 5.5f, halfWidth = r * 0.8660254f;
  for (int j = 0; j < s.height; ++j)
    for (int k = 0; k < s.width; ++k) {
      // Distances run from the pixel's centre. In column 0 dx is 4.5, inside the half width of
      // about 4.76, and dy may be at most 5.5 - 4.5 / 1.732, about 2.9, which fills rows 2 to 7.
      // In column 4 dx is 0.5 and the limit rises to about 5.2.
      const float dx = std::abs(k + 0.5f - cx), dy = std::abs(j + 0.5f - cy);
      if (dx <= halfWidth && dy <= r - dx / 1.7320508f)
        s.pixels[static_cast<std::size_t>(j * s.width + k)] = fill;
    }
  return s;
}

Engine::Color CellColor(const Hex::HexCell& cell, const MiniMapColors& colors) {
  const Game::City* owner = cell.territory.Get();
  // Biome matters just for cells in no city's territory; owned water takes its owner's colour like
  // owned land.
  if (!owner) {
    const bool water = cell.biome == Hex::HexBiomeEnum::Ocean || cell.biome == Hex::HexBiomeEnum::DeepOcean ||
                       cell.biome == Hex::HexBiomeEnum::Lake;
    return water ? colors.water : colors.land;
  }
  if (cell.city) return colors.city;
  if (!owner->player) return colors.land;
  const Game::Color c = owner->player->color;
  return {c.r, c.g, c.b, c.a};
}

CellMarker MarkerOf(const Hex::HexCell& cell, const Game::Player& user) {
  if (cell.units.empty()) return CellMarker::None;
  const auto* unit = dynamic_cast<const Game::Unit*>(cell.units.front().Get());
  if (!unit || !unit->player) return CellMarker::None;
  if (unit->player == &user) return CellMarker::Unit;
  // A foreign unit gets a marker in a recorded war alone; peace or no relation gives none.
  const std::shared_ptr<Game::Diplomacy> d = user.GetDiplomacy(*unit->player);
  if (d && d->diplomacy && d->diplomacy->type == Game::DiplomacyTypeEnum::War) return CellMarker::Danger;
  return CellMarker::None;
}

// Odd rows are shifted right by half a stamp. With the shipped stamp the steps are 10 across and 8
// up, so column 3 of row 1 starts at pixel (5 + 30, 8) = (35, 8).
Engine::Vec2 MiniMapPainter::StampCorner(int x, int z) const {
  return {static_cast<float>(hexWidthMed_ * (z % 2) + x * hexWidth_), static_cast<float>(z * hexHeight_)};
}

void MiniMapPainter::Init(const Hex::HexGrid& grid, const Game::Player& user) {
  // Dropping the texture first means every early return below leaves the painter uninitialized,
  // and the next Update tries again.
  texture_.reset();
  const int cellsX = grid.cellCountX, cellsZ = grid.cellCountZ;
  if (cellsX <= 0 || cellsZ <= 0 || grid.cells.size() != static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsZ))
    return;
  hexWidth_ = hexagon.width;
  hexHeight_ = static_cast<int>(static_cast<float>(hexagon.height) * 0.75f);
  hexWidthMed_ = hexWidth_ / 2;
  if (hexWidth_ <= 0 || hexHeight_ <= 0 || hexWidth_ > Engine::Texture::kMaxSide) return;
  // Computed in long long so that a huge grid cannot overflow before the size check. The extra
  // half stamp holds the shift of odd rows, and the 2 holds the top of the last row: 40 by 30
  // cells give 405 by 242 pixels.
  const long long w = hexWidthMed_ + static_cast<long long>(hexWidth_) * cellsX;
  const long long h = static_cast<long long>(hexHeight_) * cellsZ + 2;
  if (w > Engine::Texture::kMaxSide || h > Engine::Texture::kMaxSide) return;
  textWidth_ = static_cast<int>(w);
  textHeight_ = static_cast<int>(h);
  // The size check above guarantees a last cell. Its centre plus a full cell's size, half for the
  // first cell and half for the last, is the map's extent, and dividing by the pixels gives map
  // units per pixel.
  const Engine::Vec3 last = grid.cells.back()->Position();
  ratioX_ = (last.x + 17.320507f) / static_cast<float>(textWidth_);
  ratioY_ = (last.z + 20) / static_cast<float>(textHeight_);
  texture_ = std::make_shared<Engine::Texture>(textWidth_, textHeight_);
  texture_->SetName("Mini Map");
  texture_->SetWrap(Engine::WrapMode::Clamp);
  pixels_.assign(static_cast<std::size_t>(textWidth_) * static_cast<std::size_t>(textHeight_), colors.transparent);
  // The box starts inside out, so the first Grow sets all four sides. If no cell is seen it stays
  // that way, which PaintedRect recognizes.
  minX_ = static_cast<float>(textWidth_);
  minY_ = static_cast<float>(textHeight_);
  maxX_ = maxY_ = 0;
  for (const Hex::HexCell* cell : grid.cells) {
    const auto i = static_cast<std::size_t>(cell->index);
    if (i >= user.visibility.size() || !user.visibility[i]) continue;
    const Engine::Color c = CellColor(*cell, colors);
    Stamp(cell->xPos, cell->zPos, &c, nullptr);
    Grow(cell->xPos, cell->zPos);
  }
  Write();
}

void MiniMapPainter::Update(const Hex::HexGrid& grid, const Game::Player& user) {
  if (!texture_) Init(grid, user);
  if (!texture_) return;
  for (const Hex::HexCell* cell : grid.cells) {
    const auto i = static_cast<std::size_t>(cell->index);
    if (i >= user.visibility.size() || !user.visibility[i]) {
      // A cell out of sight is cleared, but the box keeps its size: it does not shrink until Init
      // runs again.
      Stamp(cell->xPos, cell->zPos, &colors.transparent, nullptr);
      continue;
    }
    const CellMarker marker = MarkerOf(*cell, user);
    const Engine::Color c = CellColor(*cell, colors);
    // A marker replaces the cell's colour; with its switch off, the cell falls through to the
    // plain colour.
    if (marker == CellMarker::Danger && showEnemyUnits) Stamp(cell->xPos, cell->zPos, nullptr, &dangerStamp);
    else if (marker == CellMarker::Unit && showPlayerUnits) Stamp(cell->xPos, cell->zPos, nullptr, &unitStamp);
    else Stamp(cell->xPos, cell->zPos, &c, nullptr);
    Grow(cell->xPos, cell->zPos);
  }
  Write();
}

// The image wins when both are given, so flat may be null just when an image is passed.
void MiniMapPainter::Stamp(int x, int z, const Engine::Color* flat, const StampImage* image) {
  const Engine::Vec2 corner = StampCorner(x, z);
  const int left = static_cast<int>(corner.x), bottom = static_cast<int>(corner.y);
  // Reads outside a template are transparent and writes outside the texture are left
  // out, so templates of any size stay within both.
  for (int j = 0; j < hexWidth_; ++j)
    for (int k = 0; k < hexWidth_; ++k) {
      // The hexagon is the mask for markers too. Stamps of neighbouring rows overlap as
      // rectangles, and writing outside the mask would cut into the neighbours.
      if (hexagon.At(k, j).a <= 0) continue;
      const int px = left + k, py = bottom + j;
      if (px < 0 || py < 0 || px >= textWidth_ || py >= textHeight_) continue;
      pixels_[static_cast<std::size_t>(py) * static_cast<std::size_t>(textWidth_) + static_cast<std::size_t>(px)] =
          image ? image->At(k, j) : *flat;
    }
}

void MiniMapPainter::Grow(int x, int z) {
  const Engine::Vec2 corner = StampCorner(x, z);
  minX_ = std::min(minX_, corner.x);
  minY_ = std::min(minY_, corner.y);
  maxX_ = std::max(maxX_, corner.x + static_cast<float>(hexWidth_));
  maxY_ = std::max(maxY_, corner.y + static_cast<float>(hexHeight_ + 2));
}

void MiniMapPainter::Write() {
  if (!texture_) return;
  texture_->SetPixels(pixels_);
  texture_->Apply();
}

Engine::UvRect MiniMapPainter::PaintedRect() const {
  // With nothing painted the whole texture is returned, which also avoids a division by zero. A
  // box from 35 to 45 in a texture 405 wide gives x 0.086 and width 0.025.
  if (!texture_ || maxX_ <= minX_ || maxY_ <= minY_) return {0, 0, 1, 1};
  const auto w = static_cast<float>(textWidth_), h = static_cast<float>(textHeight_);
  return {minX_ / w, minY_ / h, (maxX_ - minX_) / w, (maxY_ - minY_) / h};
}

Engine::Vec3 MiniMapPainter::MapPointAt(Engine::Vec2 f) const {
  const Engine::UvRect r = PaintedRect();
  // With that same box, a fraction of 0.5 lands on pixel 40, which is then scaled to map units.
  const float px = (r.x + f.x * r.width) * static_cast<float>(textWidth_);
  const float py = (r.y + f.y * r.height) * static_cast<float>(textHeight_);
  // Pixel 0 is the west edge of column 0 and the south tip of row 0, half a cell from
  // the first cell's centre at the map's origin.
  return {px * ratioX_ - kWestEdge, 0, py * ratioY_ - kSouthTip};
}

Engine::Vec2 MiniMapPainter::FractionOf(Engine::Vec3 p) const {
  const Engine::UvRect r = PaintedRect();
  if (!texture_ || r.width <= 0 || r.height <= 0) return {0, 0};
  const float u = (p.x + kWestEdge) / ratioX_ / static_cast<float>(textWidth_);
  const float v = (p.z + kSouthTip) / ratioY_ / static_cast<float>(textHeight_);
  // Not clamped: a map point outside the painted box gives a fraction below 0 or above 1.
  return {(u - r.x) / r.width, (v - r.y) / r.height};
}

}  // namespace Kelvarin::UI
