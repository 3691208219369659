#pragma once

// Which mouse events reach the scene, the same in every window: a button's events go to the
// scene only when it was pressed over the scene viewport (events of a press over the panel stay
// in the panel, to its release), and motion only while the scene holds a button.
class MouseRouting
{
  public:
    static constexpr int k_buttons = 3;

    // Whether the scene gets this press or release of a button at window pixel column x, given
    // the viewport's width.
    bool ToScene(int button, bool down, int x, int viewportWidth)
    {
        if (button < 0 || button >= k_buttons)
            return false;
        if (down)
            m_sceneOwns[button] = x < viewportWidth;
        bool toScene = m_sceneOwns[button];
        if (!down)
            m_sceneOwns[button] = false;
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
