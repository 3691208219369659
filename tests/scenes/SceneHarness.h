#pragma once

#include "Framework/Test.h"

#include <memory>
#include <string>
#include <vector>

// Runs one scene headless exactly as the application's frame loop does, recording what it draws.
// SceneT is usually a small subclass of the scene that exposes the members a test reads.
template <typename SceneT> class SceneHarness
{
  public:
    SceneHarness() : m_scene(std::make_unique<SceneT>()) {}
    ~SceneHarness() { DebugDraw::SetRecorder(nullptr); }

    SceneT& scene() { return *m_scene; }
    Settings& settings() { return m_settings; }
    b2World& world() { return *m_scene->GetWorld(); }

    // One frame: text line 30, the step rate, the scene's Step and the title.
    void frame()
    {
        m_recorder.Clear();
        DebugDraw::SetRecorder(&m_recorder);
        m_scene->SetTextLine(30);
        m_settings.hertz = m_hertz;
        m_scene->Step(&m_settings);
        m_scene->DrawTitle(5, 15, "scene");
        DebugDraw::SetRecorder(nullptr);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    void key(unsigned char c) { m_scene->Keyboard(c); }
    void keyUp(unsigned char c) { m_scene->KeyboardUp(c); }
    void setHertz(float hertz) { m_hertz = hertz; }

    // What the last frame drew.
    const DrawRecorder& drawn() const { return m_recorder; }
    std::vector<std::string> texts() const { return m_recorder.Texts(); }
    bool drewText(const std::string& text) const
    {
        for (const std::string& line : texts())
            if (line == text)
                return true;
        return false;
    }

  private:
    std::unique_ptr<SceneT> m_scene;
    Settings m_settings;
    float m_hertz = 60.0f;
    DrawRecorder m_recorder;
};
