/*
 * Checks how icon paths become sprites and how a sprite reaches an image. Lookups are made against
 * a given assets folder, so the same path can succeed in one and fail in another, and repeated
 * lookups share a texture. Showing an icon either replaces the image's placeholder or reports
 * false and leaves it alone.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/Graphic.h"
#include "tests/engine/TempDir.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/common/Sprites.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;
using Testing::ScreenFixture;

TEST(IconSprite, ShippedIconsAreFoundByTheRulesPathsAndNothingElse) {
  Engine::Assets shipped{std::filesystem::path(VDN_SOURCE_DIR) / "data"};
  std::optional<Ui::Sprite> farm = IconSprite(shipped, "Icons/Improvements/Farm");
  ASSERT_TRUE(farm);
  EXPECT_EQ(farm->PixelSize().x, 64);
  EXPECT_EQ(farm->PixelSize().y, 64);
  // Asked again: the same picture, not a second copy.
  EXPECT_EQ(IconSprite(shipped, "Icons/Improvements/Farm")->texture, farm->texture);

  // The third path leads back to a real icon through the parent folder, so it must be refused for
  // its form and not for a missing file.
  for (const char* path : {"Icons/NoSuchIcon", "", "../data/Icons/Improvements/Farm", "/etc/passwd"})
    EXPECT_FALSE(IconSprite(shipped, path)) << path;
}

TEST(IconSprite, EachAssetsFolderHasItsOwnIcons) {
  Engine::Testing::TempDir dir;
  std::filesystem::create_directories(dir.path / "Icons");
  Engine::Assets own{dir.path};
  EXPECT_FALSE(IconSprite(own, "Icons/Improvements/Farm")) << "not in this folder";
  std::vector<std::uint8_t> red(4 * 4 * 4, 0);
  // Sets the first and fourth byte of each pixel, making opaque red.
  for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  ASSERT_TRUE(Engine::WritePng(dir.path / "Icons" / "Red.png", red, 4, 4));
  std::optional<Ui::Sprite> icon = IconSprite(own, "Icons/Red");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->PixelSize().x, 4);
}

TEST_F(ScreenFixture, ShowIconPaintsTheImageOrLeavesItsPlaceholder) {
  Ui::Image& image = engine->CreateObject("Icon").AddComponent<Ui::Image>();
  image.SetColor(Engine::Color(0.2f, 0.4f, 0.6f, 1));
  EXPECT_FALSE(ShowIcon(image, "Icons/NoSuchIcon"));
  EXPECT_FALSE(image.GetSprite().texture);
  EXPECT_FLOAT_EQ(image.GetColor().r, 0.2f) << "the placeholder colour stays";

  ASSERT_TRUE(ShowIcon(image, "Icons/Improvements/Farm"));
  EXPECT_TRUE(image.GetSprite().texture);
  // The placeholder's 0.2 would tint the picture, so a shown icon resets the colour.
  EXPECT_FLOAT_EQ(image.GetColor().r, 1.0f);
}

}  // namespace
}  // namespace Kelvarin::UI
