#pragma once

// Textures as CPU pixel arrays. Pixel writes land in the CPU copy at once; Apply() marks
// them for the drawing backend, which uploads on the next frame that uses the texture.
// Rows run bottom to top: pixel (0, 0) is the bottom-left one, as texture coordinates
// (0, 0) are.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"

namespace Kelvarin::Engine {

class Assets;

enum class TextureFormat { RGBA32, Alpha8 };
enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

// A rectangle in texture coordinates (0 to 1), origin bottom-left.
struct UvRect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const UvRect&) const = default;
};

class Texture {
 public:
  // Sides and layers larger than these are refused (they come from files and data).
  static constexpr int kMaxSide = 16384;
  static constexpr int kMaxLayers = 2048;

  // `layers` > 1 makes a texture array (one image per layer, same size and format).
  // Throws std::invalid_argument for sizes outside 1..kMaxSide or layers outside
  // 1..kMaxLayers. New pixels are transparent black.
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32, int layers = 1);
  Texture(const Texture& other);
  Texture& operator=(const Texture&) = delete;

  std::uint64_t Id() const { return id_; }
  // Moves on Apply() and on sampler changes.
  std::uint64_t Version() const { return version_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Layers() const { return layers_; }
  bool IsArray() const { return layers_ > 1; }
  TextureFormat Format() const { return format_; }
  int BytesPerPixel() const { return format_ == TextureFormat::RGBA32 ? 4 : 1; }

  FilterMode Filter() const { return filter_; }
  void SetFilter(FilterMode f) { filter_ = f; ++version_; }
  WrapMode Wrap() const { return wrap_; }
  void SetWrap(WrapMode w) { wrap_ = w; ++version_; }

  // Coordinates outside the texture are clamped or wrapped by the wrap mode; a layer
  // outside the array reads transparent black. Alpha8 reads as (1, 1, 1, alpha).
  Color GetPixel(int x, int y, int layer = 0) const;
  // Outside the texture or the array: ignored.
  void SetPixel(int x, int y, Color c, int layer = 0);
  // Bilinear sample at texture coordinates (u, v), whatever the filter mode; the wrap
  // mode applies. Pixel centres sit at (x + 0.5) / width.
  Color GetPixelBilinear(float u, float v, int layer = 0) const;

  // Whole layer, row by row from the bottom.
  std::vector<Color> GetPixels(int layer = 0) const;
  // False, changing nothing, when the count is not width × height or the layer is
  // outside the array.
  bool SetPixels(std::span<const Color> pixels, int layer = 0);
  std::vector<Color32> GetPixels32(int layer = 0) const;
  bool SetPixels32(std::span<const Color32> pixels, int layer = 0);

  // Raw bytes of every layer, layer after layer.
  const std::vector<std::uint8_t>& Data() const { return data_; }

  // Hands the pixel writes so far to the drawing backend.
  void Apply() { ++version_; }

  // Packs `sources` into this texture (resized to the atlas) with `padding` pixels
  // between them, no larger than maxSize on a side, and returns each source's rectangle
  // in the order given. nullopt, changing nothing, when they do not fit or a source is
  // missing. Only RGBA32, single-layer atlases and sources.
  std::optional<std::vector<UvRect>> PackTextures(std::span<const Texture* const> sources,
                                                  int padding = 2, int maxSize = 2048);

 private:
  std::size_t Offset(int x, int y, int layer) const;
  int WrapCoord(int v, int size) const;

  std::string name_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
  int width_, height_, layers_;
  TextureFormat format_;
  FilterMode filter_ = FilterMode::Bilinear;
  WrapMode wrap_ = WrapMode::Repeat;
  std::vector<std::uint8_t> data_;
};

// A PNG (or another format stb_image reads) decoded into an RGBA32 texture; nullptr
// when the bytes are not an image or larger than Texture::kMaxSide.
std::shared_ptr<Texture> DecodeImage(std::span<const std::uint8_t> bytes, std::string name = {});
// Loads an image by resource path under the assets folder ("Textures/Noise" finds
// "Textures/Noise.png"); nullptr when missing or unreadable.
std::shared_ptr<Texture> LoadTexture(const Assets& assets, std::string_view resourcePath);

// PNG bytes of `width` × `height` RGBA pixels given bottom row first.
std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> rgbaBottomUp, int width, int height);
// Writes the PNG atomically; false on failure.
bool WritePng(const std::filesystem::path& path, std::span<const std::uint8_t> rgbaBottomUp,
              int width, int height);

}  // namespace Kelvarin::Engine
