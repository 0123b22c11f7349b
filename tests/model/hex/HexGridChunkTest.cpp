/*
 * Checks when map chunks rebuild and how their labels are hidden. A marked chunk rebuilds once in
 * a later frame, unless the world or editor controller says that generation is under way; the mark
 * then waits until the flag clears or the controller is gone.
 */
#include <gtest/gtest.h>

#include "tests/model/hex/HexTestWorld.h"

namespace Kelvarin::Hex {
namespace {

using Testing::HexTestWorld;
using Testing::Scene;

TEST(HexGridChunk, NewChunksBuildOnceAfterCreation) {
  HexTestWorld w;
  w.CreateMap(16, 8);
  w.engine().Frame();
  for (int n : w.Rebuilds()) EXPECT_EQ(n, 1);
  w.engine().RunFrames(3);
  for (int n : w.Rebuilds()) EXPECT_EQ(n, 1) << "a built chunk waits for the next mark";
}

TEST(HexGridChunk, GenerationHoldsRebuildsBackInBothScenes) {
  for (Scene scene : {Scene::World, Scene::Editor}) {
    HexTestWorld w(scene);
    bool& generating = scene == Scene::World ? w.world->generating : w.editor->generating;
    generating = true;
    w.CreateMap(16, 8);
    w.engine().RunFrames(3);
    for (int n : w.Rebuilds()) EXPECT_EQ(n, 0);
    // This adds a mark to a chunk still waiting for its first build. The two merge, so the count
    // after release is 1, not 2.
    w.Cell(3, 3).SetElevation(2);
    w.engine().RunFrames(2);
    for (int n : w.Rebuilds()) EXPECT_EQ(n, 0);
    generating = false;
    w.engine().RunFrames(3);
    for (int n : w.Rebuilds()) EXPECT_EQ(n, 1);
  }
}

TEST(HexGridChunk, AGoneControllerNoLongerHoldsRebuilds) {
  HexTestWorld w(Scene::World);
  w.world->generating = true;
  w.CreateMap(8, 8);
  w.engine().Frame();
  EXPECT_EQ(w.Rebuilds(), std::vector<int>{0});
  // The flag is still true here, so it is the controller's removal that releases the chunk.
  w.world->GetObject().Destroy();
  w.engine().RunFrames(2);
  EXPECT_EQ(w.Rebuilds(), std::vector<int>{1});
}

TEST(HexGridChunk, ShowUIShowsAndHidesAllItsLabels) {
  HexTestWorld w;
  w.CreateMap(16, 8);
  HexGridChunk& chunk = *w.grid->chunks[1];
  for (HexCell* c : chunk.cells) c->EnableHighlight({});
  chunk.ShowUI(false);
  for (HexCell* c : chunk.cells) EXPECT_FALSE(c->uiRect->ActiveInHierarchy());
  EXPECT_EQ(w.Cell(0, 0).uiRect->Parent(), w.grid->chunks[0]->gridCanvas.Get());
  chunk.ShowUI(true);
  // The labels come back without being enabled again: hiding works through the canvas above them.
  for (HexCell* c : chunk.cells) EXPECT_TRUE(c->uiRect->ActiveInHierarchy());
  w.grid->ShowUI(false);
  for (HexGridChunk* ch : w.grid->chunks) EXPECT_FALSE(ch->gridCanvas->ActiveSelf());
}

}  // namespace
}  // namespace Kelvarin::Hex
