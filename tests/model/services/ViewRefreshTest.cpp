/*
 * Checks that refresh requests are gathered and handed to listeners once per engine frame. The
 * tests register callbacks for a view, call Request and run frames to see when the callbacks fire.
 * Listen and Request are static, so the fixture first puts a ViewRefresh component into its engine
 * to serve them.
 */
#include "model/services/ViewRefresh.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"

namespace Kelvarin::Game {
namespace {

struct Panel : Engine::Component {};

struct Batch : ::testing::Test {
  Engine::Engine engine;
  Batch() { engine.CreateObject("ViewRefresh").AddComponent<ViewRefresh>(); }
};

TEST_F(Batch, ManyRequestsInAFrameRefreshAViewOnce) {
  int endOfTurn = 0, cityList = 0;
  Engine::Registration a = ViewRefresh::Listen(View::EndOfTurn, [&] { ++endOfTurn; });
  Engine::Registration b = ViewRefresh::Listen(View::CityList, [&] { ++cityList; });
  for (int i = 0; i < 5; ++i) ViewRefresh::Request(View::EndOfTurn);
  EXPECT_EQ(endOfTurn, 0);
  engine.Frame();
  EXPECT_EQ(endOfTurn, 1);
  EXPECT_EQ(cityList, 0);
  // A request is used up by the frame that serves it, so further frames call nobody.
  engine.RunFrames(3);
  EXPECT_EQ(endOfTurn, 1);
}

TEST_F(Batch, AListenerEndsWithItsOwnerOrToken) {
  int component = 0, token = 0;
  Engine::Object& view = engine.CreateObject("View");
  ViewRefresh::Listen(View::UnitCard, view.AddComponent<Panel>(), [&] { ++component; });
  Engine::Registration r = ViewRefresh::Listen(View::UnitCard, [&] { ++token; });
  engine.Destroy(&view);
  r.Reset();
  engine.Frame();
  ViewRefresh::Request(View::UnitCard);
  engine.Frame();
  EXPECT_EQ(component, 0);
  EXPECT_EQ(token, 0);
}

TEST_F(Batch, ARequestMadeDuringARefreshWaitsForTheNextFrame) {
  std::vector<int> order;
  Engine::Registration map = ViewRefresh::Listen(View::Map, [&] { order.push_back(2); });
  Engine::Registration unit = ViewRefresh::Listen(View::UnitCard, [&] {
    order.push_back(1);
    ViewRefresh::Request(View::Map);
    // The view asks for itself again from within its own refresh. Serving that in the same frame
    // would never end, so both requests wait and the next frame adds 2 and then 1.
    ViewRefresh::Request(View::UnitCard);
  });
  ViewRefresh::Request(View::UnitCard);
  engine.Frame();
  EXPECT_EQ(order, (std::vector<int>{1}));
  engine.Frame();
  // Listeners run in the order they came.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
}

}  // namespace
}  // namespace Kelvarin::Game
