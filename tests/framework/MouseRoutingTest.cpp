/*
 * Checks that a button's release follows its press. The press position decides whether the scene
 * or the panel owns the button, and the release goes to that owner wherever the cursor has moved
 * by then. Every test feeds a fresh MouseRouting a sequence of events, so their order matters, and
 * SceneHoldsButton reads the state kept between them.
 */
#include "Framework/MouseRouting.h"

#include <gtest/gtest.h>

namespace
{
constexpr int k_viewportWidth = 952;
constexpr int k_overScene = 400;
constexpr int k_overPanel = 1000;
constexpr MouseButton k_left = MouseButton::Left;
constexpr MouseButton k_right = MouseButton::Right;

TEST(MouseRoutingTest, PressOverTheSceneGoesToTheSceneToItsReleaseWherever)
{
    MouseRouting routing;
    EXPECT_TRUE(routing.ToScene(k_left, true, k_overScene, k_viewportWidth));
    EXPECT_TRUE(routing.SceneHoldsButton());
    EXPECT_TRUE(routing.ToScene(k_left, false, k_overPanel, k_viewportWidth));
    EXPECT_FALSE(routing.SceneHoldsButton());
}

TEST(MouseRoutingTest, PressOverThePanelStaysInThePanelToItsRelease)
{
    MouseRouting routing;
    // x = 952 is the first column past the viewport's 0 to 951, so the press is already the
    // panel's.
    EXPECT_FALSE(routing.ToScene(k_left, true, k_viewportWidth, k_viewportWidth));
    EXPECT_FALSE(routing.SceneHoldsButton());
    EXPECT_FALSE(routing.ToScene(k_left, false, k_overScene, k_viewportWidth));
}

TEST(MouseRoutingTest, ButtonsAreRoutedEachOnItsOwn)
{
    MouseRouting routing;
    routing.ToScene(k_right, true, k_overScene, k_viewportWidth);
    EXPECT_FALSE(routing.ToScene(k_left, true, k_overPanel, k_viewportWidth));
    EXPECT_FALSE(routing.ToScene(k_left, false, k_overPanel, k_viewportWidth));
    EXPECT_TRUE(routing.SceneHoldsButton());
    EXPECT_TRUE(routing.ToScene(k_right, false, k_overPanel, k_viewportWidth));
    EXPECT_FALSE(routing.SceneHoldsButton());
}

TEST(MouseRoutingTest, WheelAndExtraButtonsNeverReachTheScene)
{
    MouseRouting routing;
    EXPECT_FALSE(routing.ToScene(MouseButton::Count, true, k_overScene, k_viewportWidth));
    // A value outside the enum must be refused without leaving a button marked as held.
    EXPECT_FALSE(routing.ToScene(static_cast<MouseButton>(-1), true, k_overScene, k_viewportWidth));
    EXPECT_FALSE(routing.SceneHoldsButton());
}
} // namespace
