#pragma once

#include "Framework/SceneParams.h"
#include "Framework/Shell.h"
#include "Framework/Test.h"

#include <filesystem>
#include <string>
#include <vector>

// The working directory is the data folder while this lives: the race reads its track from the
// working directory.
struct InDataFolder
{
    InDataFolder() : m_before(std::filesystem::current_path())
    {
        std::filesystem::current_path(TESTBED_DATA_DIR);
    }
    ~InDataFolder() { std::filesystem::current_path(m_before); }
    std::filesystem::path m_before;
};

// Runs one scene headless through the shell's own frame, exactly as the application's frame loop
// does, recording what it draws. SceneT is usually a small subclass of the scene that exposes the
// members a test reads; the shell runs it as the one scene of its list, named "scene".
template <typename SceneT> class SceneHarness
{
  public:
    SceneHarness() : SceneHarness(SceneParamValues(SceneT::k_params)) {}
    // The scene built with these parameter values, as the shell builds one the user tuned.
    explicit SceneHarness(const SceneParamValues& values) : m_shell(k_entries)
    {
        m_shell.ParamValues(0) = values;
        m_shell.Start();
    }
    ~SceneHarness() { DebugDraw::SetRecorder(nullptr); }

    SceneT& scene() { return static_cast<SceneT&>(*m_shell.CurrentTest()); }
    Settings& settings() { return m_shell.settings; }
    b2World& world() { return *scene().GetWorld(); }

    // One frame of the shell's frame loop: text line, step rate, the scene's Step, the camera
    // and the title.
    void frame()
    {
        m_recorder.Clear();
        DebugDraw::SetRecorder(&m_recorder);
        m_shell.RunFrame();
        DebugDraw::SetRecorder(nullptr);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    void key(unsigned char c) { scene().Keyboard(c); }
    void keyUp(unsigned char c) { scene().KeyboardUp(c); }
    void setHertz(float hertz) { m_shell.settingsHz = hertz; }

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
    static Test* create() { return new SceneT; }
    static inline const TestEntry k_entries[] = {
        {"scene", &SceneHarness::create, SceneT::k_params},
        {nullptr, nullptr},
    };

    Shell m_shell;
    DrawRecorder m_recorder;
};
