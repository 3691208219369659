#pragma once

#include "Framework/Keys.h"

// Which mouse events reach the scene, the same in every window: a button's events go to the
// scene only when it was pressed over the scene viewport (events of a press over the panel stay
// in the panel, to its release), and motion only while the scene holds a button.
class MouseRouting
{
  public:
    static constexpr int k_buttons = static_cast<int>(MouseButton::Count);

    // Whether the scene gets this press or release of a button at window pixel column x, given
    // the viewport's width.
    bool ToScene(MouseButton button, bool down, int x, int viewportWidth)
    {
        int index = static_cast<int>(button);
        if (index < 0 || index >= k_buttons)
            return false;
        if (down)
            m_sceneOwns[index] = x < viewportWidth;
        bool toScene = m_sceneOwns[index];
        if (!down)
            m_sceneOwns[index] = false;
        return toScene;
    }

    bool SceneHoldsButton() const
    {
        for (bool owned : m_sceneOwns)
            if (owned)
                return true;
        return false;
    }

  private:
    bool m_sceneOwns[k_buttons] = {};
};
