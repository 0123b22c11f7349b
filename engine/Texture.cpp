/*
 * Holds images as byte arrays in main memory, packs several into one atlas, and converts between
 * such images and encoded files. Pixel access goes through one offset calculation, so rows lie
 * bottom to top and layers one after another. Writing pixels leaves the version alone; Apply() or
 * a pack moves it, which is how a renderer's copy learns that it is stale. Image files run top to
 * bottom, so decoding and PNG encoding each flip the rows on the way through.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "engine/Assets.h"
#include "engine/Files.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace Kelvarin::Engine {

namespace {

// Ids start at 1 and the counter is atomic, so textures made on several threads still get
// different ids. GlRenderer keys its GPU copies by this id.
std::uint64_t NextTextureId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

}  // namespace

Texture::Texture(int width, int height, TextureFormat format, int layers)
    : id_(NextTextureId()), width_(width), height_(height), layers_(layers), format_(format) {
  // The sides and layers are checked before any pixel memory is taken. The cast in the size
  // product matters, since the largest accepted texture has far more bytes than an int can count.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    throw std::invalid_argument("texture size " + std::to_string(width) + "x" +
                                std::to_string(height) + " is out of range");
  if (layers < 1 || layers > kMaxLayers)
    throw std::invalid_argument("texture layer count " + std::to_string(layers) + " is out of range");
  data_.assign(static_cast<std::size_t>(width) * height * layers * BytesPerPixel(), 0);
}

// A copy takes the pixels and sampler settings but gets an id of its own, and its version starts
// again at 1. Sharing the id would make a renderer mix up the GPU copies of the two textures.
Texture::Texture(const Texture& o)
    : name_(o.name_), id_(NextTextureId()), width_(o.width_), height_(o.height_),
      layers_(o.layers_), format_(o.format_), filter_(o.filter_), wrap_(o.wrap_), data_(o.data_) {}

std::size_t Texture::Offset(int x, int y, int layer) const {
  // No bounds are checked here, so callers pass coordinates already inside the texture. In a 4x3
  // RGBA32 array, pixel (2, 1) of layer 1 lies at ((1 * 3 + 1) * 4 + 2) * 4 = byte 72.
  return ((static_cast<std::size_t>(layer) * height_ + y) * width_ + x) * BytesPerPixel();
}

int Texture::WrapCoord(int v, int size) const {
  if (wrap_ == WrapMode::Clamp) return std::clamp(v, 0, size - 1);
  // The remainder of a negative number is negative or zero in C++, so it is shifted up by one
  // period: for size 8, -1 becomes 7 and -8 becomes 0.
  int m = v % size;
  return m < 0 ? m + size : m;
}

Color Texture::GetPixel(int x, int y, int layer) const {
  if (layer < 0 || layer >= layers_) return Color::Clear();
  std::size_t o = Offset(WrapCoord(x, width_), WrapCoord(y, height_), layer);
  if (format_ == TextureFormat::Alpha8) return {1, 1, 1, data_[o] / 255.0f};
  return ToColor(Color32{data_[o], data_[o + 1], data_[o + 2], data_[o + 3]});
}

void Texture::SetPixel(int x, int y, Color c, int layer) {
  // Unlike reads, writes do not follow the wrap mode: a coordinate past the edge is dropped, not
  // moved to the other side.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || layer < 0 || layer >= layers_) return;
  std::size_t o = Offset(x, y, layer);
  if (format_ == TextureFormat::Alpha8) {
    data_[o] = ToByte(c.a);
    return;
  }
  Color32 b = ToColor32(c);
  data_[o] = b.r;
  data_[o + 1] = b.g;
  data_[o + 2] = b.b;
  data_[o + 3] = b.a;
}

Color Texture::GetPixelBilinear(float u, float v, int layer) const {
  // NaN and infinity cannot be turned into a pixel index, so they read the bottom-left pixel.
  if (!std::isfinite(u) || !std::isfinite(v)) return GetPixel(0, 0, layer);
  float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
  // Far-out coordinates would overflow int; a repeating texture gives the same sample
  // one period in, a clamped one the edge.
  fx = std::clamp(fx, -1e6f, 1e6f);
  fy = std::clamp(fy, -1e6f, 1e6f);
  // Floor, not a plain cast, since a cast rounds towards zero. With width 4, u = 0 gives fx =
  // -0.5, so x0 = -1 and tx = 0.5: Repeat blends pixels 3 and 0, Clamp reads pixel 0 twice.
  float x0f = std::floor(fx), y0f = std::floor(fy);
  int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
  float tx = fx - x0f, ty = fy - y0f;
  Color c00 = GetPixel(x0, y0, layer), c10 = GetPixel(x0 + 1, y0, layer);
  Color c01 = GetPixel(x0, y0 + 1, layer), c11 = GetPixel(x0 + 1, y0 + 1, layer);
  return Lerp(Lerp(c00, c10, tx), Lerp(c01, c11, tx), ty);
}

std::vector<Color> Texture::GetPixels(int layer) const {
  std::vector<Color> out;
  if (layer < 0 || layer >= layers_) return out;
  out.reserve(static_cast<std::size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.push_back(GetPixel(x, y, layer));
  return out;
}

bool Texture::SetPixels(std::span<const Color> pixels, int layer) {
  if (layer < 0 || layer >= layers_ || pixels.size() != static_cast<std::size_t>(width_) * height_)
    return false;
  for (int y = 0, i = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, pixels[i++], layer);
  return true;
}

std::vector<Color32> Texture::GetPixels32(int layer) const {
  std::vector<Color32> out;
  if (layer < 0 || layer >= layers_) return out;
  std::size_t n = static_cast<std::size_t>(width_) * height_;
  out.resize(n);
  // Copies bytes directly, without the detour through float colours that GetPixels takes.
  const std::uint8_t* p = data_.data() + Offset(0, 0, layer);
  for (std::size_t i = 0; i < n; ++i) {
    if (format_ == TextureFormat::Alpha8)
      out[i] = {255, 255, 255, p[i]};
    else
      out[i] = {p[i * 4], p[i * 4 + 1], p[i * 4 + 2], p[i * 4 + 3]};
  }
  return out;
}

bool Texture::SetPixels32(std::span<const Color32> pixels, int layer) {
  std::size_t n = static_cast<std::size_t>(width_) * height_;
  if (layer < 0 || layer >= layers_ || pixels.size() != n) return false;
  std::uint8_t* p = data_.data() + Offset(0, 0, layer);
  for (std::size_t i = 0; i < n; ++i) {
    if (format_ == TextureFormat::Alpha8) {
      p[i] = pixels[i].a;
    } else {
      p[i * 4] = pixels[i].r;
      p[i * 4 + 1] = pixels[i].g;
      p[i * 4 + 2] = pixels[i].b;
      p[i * 4 + 3] = pixels[i].a;
    }
  }
  return true;
}

std::optional<std::vector<UvRect>> Texture::PackTextures(std::span<const Texture* const> sources,
                                                         int padding, int maxSize) {
  if (format_ != TextureFormat::RGBA32 || layers_ != 1) return std::nullopt;
  padding = std::max(0, padding);
  maxSize = std::clamp(maxSize, 1, kMaxSide);
  // This texture cannot be one of its own sources, because its pixels are cleared before the
  // sources are copied in.
  for (const Texture* t : sources)
    if (!t || t == this || t->format_ != TextureFormat::RGBA32 || t->layers_ != 1) return std::nullopt;

  // Shelves filled tallest first; the rectangles are handed back in input order.
  std::vector<std::size_t> order(sources.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return sources[a]->height_ > sources[b]->height_;
  });
  struct Place {
    int x, y;
  };
  std::vector<Place> places(sources.size());
  // Tries one atlas size, going left to right and opening a new shelf above when a source passes
  // the right edge. A failed try may leave some places filled in; the successful one overwrites
  // each of them.
  auto tryPack = [&](int w, int h) {
    int x = 0, y = 0, shelf = 0;
    for (std::size_t i : order) {
      const Texture& t = *sources[i];
      if (t.width_ > w) return false;
      if (x + t.width_ > w) {
        x = 0;
        y += shelf + padding;
        shelf = 0;
      }
      if (y + t.height_ > h) return false;
      places[i] = {x, y};
      x += t.width_ + padding;
      shelf = std::max(shelf, t.height_);
    }
    return true;
  };
  int w = 1, h = 1;
  bool packed = false;
  // Sizes grow by doubling the smaller side, width first, up to maxSize. Two 4x4 sources with
  // padding 2 fail at 8x8, since 6 + 4 > 8 both across and up, and fit at 16x8 with the second at
  // x = 6. With no sources the first try succeeds and leaves a 1x1 atlas.
  while (!(packed = tryPack(w, h))) {
    if (w >= maxSize && h >= maxSize) break;
    if (w <= h && w < maxSize)
      w = std::min(w * 2, maxSize);
    else
      h = std::min(h * 2, maxSize);
  }
  if (!packed) return std::nullopt;

  // The new size has to be set before the copy, because Offset works from width_. Nothing in the
  // texture changes before this point, so an earlier nullopt leaves it as it was.
  width_ = w;
  height_ = h;
  data_.assign(static_cast<std::size_t>(w) * h * 4, 0);
  std::vector<UvRect> rects(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Texture& t = *sources[i];
    for (int row = 0; row < t.height_; ++row)
      std::memcpy(data_.data() + Offset(places[i].x, places[i].y + row, 0),
                  t.data_.data() + t.Offset(0, row, 0), static_cast<std::size_t>(t.width_) * 4);
    rects[i] = {static_cast<float>(places[i].x) / w, static_cast<float>(places[i].y) / h,
                static_cast<float>(t.width_) / w, static_cast<float>(t.height_) / h};
  }
  ++version_;
  return rects;
}

std::shared_ptr<Texture> DecodeImage(std::span<const std::uint8_t> bytes, std::string name) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return nullptr;
  int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, comp = 0;
  // The header's size is checked before any pixel memory is taken.
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &comp)) return nullptr;
  if (w < 1 || h < 1 || w > Texture::kMaxSide || h > Texture::kMaxSide) return nullptr;
  // Asking for 4 channels makes stb_image expand grey or RGB files, so the row copies below can
  // count on 4 bytes per pixel.
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), len, &w, &h, &comp, 4);
  if (!pixels) return nullptr;
  auto tex = std::make_shared<Texture>(w, h);
  tex->SetName(std::move(name));
  std::vector<Color32> rows(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)  // files run top to bottom
    std::memcpy(&rows[static_cast<std::size_t>(h - 1 - y) * w], pixels + static_cast<std::size_t>(y) * w * 4,
                static_cast<std::size_t>(w) * 4);
  stbi_image_free(pixels);
  tex->SetPixels32(rows);
  tex->Apply();
  return tex;
}

std::shared_ptr<Texture> LoadTexture(const Assets& assets, std::string_view resourcePath) {
  auto file = assets.Resolve(resourcePath);
  if (!file) return nullptr;
  // The file's bytes arrive in a text container and are only reinterpreted, not converted.
  auto text = ReadFile(*file);
  if (!text) return nullptr;
  return DecodeImage({reinterpret_cast<const std::uint8_t*>(text->data()), text->size()},
                     std::string(resourcePath));
}

std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> rgba, int width, int height) {
  std::vector<std::uint8_t> out;
  // An empty result stands for failure, both here and when the encoder reports an error.
  if (width < 1 || height < 1 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return out;
  std::vector<std::uint8_t> topDown(rgba.size());
  std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(topDown.data() + (height - 1 - y) * row, rgba.data() + y * row, row);
  // The encoder hands over its output in pieces through a plain function pointer, so the lambda
  // captures nothing and reaches the output vector through ctx.
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
    auto* p = static_cast<std::uint8_t*>(data);
    v->insert(v->end(), p, p + size);
  };
  if (!stbi_write_png_to_func(sink, &out, width, height, 4, topDown.data(), static_cast<int>(row)))
    out.clear();
  return out;
}

bool WritePng(const std::filesystem::path& path, std::span<const std::uint8_t> rgba, int width,
              int height) {
  std::vector<std::uint8_t> png = EncodePng(rgba, width, height);
  if (png.empty()) return false;
  return WriteFileAtomic(path, {reinterpret_cast<const char*>(png.data()), png.size()});
}

}  // namespace Kelvarin::Engine
