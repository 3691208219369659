#pragma once

#include "Framework/Keys.h"
#include "Framework/LevelEditor.h"
#include "Framework/SceneFile.h"
#include "Framework/SceneFileTest.h"
#include "Framework/Settings.h"
#include "Framework/Test.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The application's state and the behaviour of its camera, keys, mouse, buttons and frame loop,
// apart from the window itself, so the same rules run in the native window, on the web page, in the
// headless runner and in tests. Window pixel coordinates have y growing downwards.
class Shell
{
  public:
    static constexpr int k_initialWidth = 1152;
    static constexpr int k_initialHeight = 720;
    static constexpr int k_panelWidth = 200;
    static constexpr int k_framePeriodMs = 16;
    // The scene viewport's shape in the window at start.
    static constexpr float k_nativeViewportRatio =
        static_cast<float>(k_initialWidth - k_panelWidth) / k_initialHeight;

    using QuitFcn = void (*)(int code);
    using SavedFcn = void (*)(const std::string& path);

    explicit Shell(const TestEntry* entries = g_testEntries);
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Counts the registry and creates the selected scene (before any window exists).
    void Start();
    // Before Start: the first scene runs this scene file, listed after the registry's scenes.
    void StartWithSceneFile(const std::string& path, bool watch);
    void SetQuitFunction(QuitFcn quit) { m_quit = quit; }
    // Told of every file Save as wrote, for a platform that hands it on (the page downloads it).
    void SetSavedFunction(SavedFcn saved) { m_saved = saved; }
    // Where the panel offers Share (the page, which puts the level in a link), what it does.
    using ShareFcn = void (*)();
    void SetShareFunction(ShareFcn share) { m_share = share; }
    ShareFcn ShareFunction() const { return m_share; }
    // A window that must keep answering pauses a world after any step that took longer than
    // `seconds` of processor time, saying so; p and Single Step go on as asked. The first step
    // of a scene, which makes every contact of a resting pile at once, does not count. Such a
    // pause ends when its scene is left; one the user set stays. Off where nobody waits on the
    // frames (the headless runner, tests).
    static constexpr double k_heavyStepSeconds = 0.1;
    void SetPauseAfterHeavySteps(bool pause, double seconds = k_heavyStepSeconds)
    {
        m_pauseAfterHeavySteps = pause;
        m_heavyStepSeconds = seconds;
    }
    // Told of the note of every pause after a heavy step, for a platform that shows it elsewhere
    // too (the page's status line).
    using NoteFcn = void (*)(const std::string& note);
    void SetHeavyPauseFunction(NoteFcn paused) { m_heavyPaused = paused; }

    void Resize(int w, int h);
    // The width the panel takes at the window's right edge, beside the scene's viewport; 0 where
    // the panel opens over the scene instead, and the scene fills the window.
    void SetDockedPanelWidth(int panelWidth);
    b2Vec2 ConvertScreenToWorld(int x, int y) const;

    // One frame of the running scene: text line, step rate, step, camera follow-up, title.
    void RunFrame();
    // Replaces the scene when the panel or the bracket keys chose another one.
    void SwitchSceneIfSelected();

    // Brings the panel's spinner values back within their limits after an edit.
    void ClampPanelValues();

    // Opens a scene file as the scene after the registry's and switches to it, framing its
    // world and taking its world switches. A refused file changes nothing (the running file
    // keeps its own message); error says why.
    bool OpenSceneFile(const std::string& path, std::string& error);
    // Writes the running scene's world; on failure the old file stays and error says why.
    bool SaveWorld(const std::string& path, bool decimalFloats, std::string& error);

    // The level editor. Edit stops the running scene or file where it stands and makes it a
    // level to edit (from Play: the level as it now stands); Play runs the level from there and
    // Stop brings back exactly the level Play started from; New starts an empty level. A
    // refusal is told in the editor's message.
    LevelEditor& Editor() { return m_editor; }
    void EditLevel();
    void PlayLevel();
    void StopLevel();
    void NewLevel();
    // Opens a level document as a level in edit mode under this title (a link's, say).
    bool OpenLevel(const std::string& document, const std::string& title, std::string& error);
    // Restart, a switch to another scene, New and Open on a level with unsaved edits ask first
    // (the request is refused once, saying why): the same request again, or ConfirmDrop, drops
    // them; CancelDrop keeps them.
    bool DropAsked() const { return m_dropAsked != DropAction::None; }
    void ConfirmDrop();
    void CancelDrop() { m_dropAsked = DropAction::None; }

    void Pause();
    void SingleStep();
    void Restart();
    void Quit(int code);

    // modifiers: KeyModifier bits; the editor's Ctrl and Shift keys need them.
    void Keyboard(unsigned char key, int modifiers = 0);
    void KeyboardSpecial(SpecialKey key);
    void KeyboardUp(unsigned char key);
    // modifiers: KeyModifier bits.
    void Mouse(MouseButton button, bool down, int modifiers, int x, int y);
    void MouseMotion(int x, int y);
    void MouseWheel(int direction);
    // A wheel turned by this many notches, fractions too (a touchpad's small moves); positive
    // zooms in.
    void MouseWheelNotches(float notches);

    Test* CurrentTest() const { return m_test.get(); }
    // Null while the scene file runs.
    const TestEntry* CurrentEntry() const { return m_entry; }
    // The rows of the scene list, known before Start: the registry's, then the open scene file.
    int SceneCount() const;
    // The name of a row of the scene list: the registry's, then the open scene file's.
    const char* SceneName(int row) const;
    // The row of the scene list whose name matches: letters and digits only, in any case, after
    // decoding %XX escapes, so "Top-down car race", "topdown-car-race" and
    // "Top-down%20car%20race" all find the race. -1 when none does.
    int FindScene(const std::string& name) const;
    SceneFile& SceneFileState() { return m_file; }
    // The parameter values of a registry row, kept across restarts and switches; live ones act
    // on the running scene at once, the others when it is next built.
    SceneParamValues& ParamValues(int row) { return m_paramValues[row]; }
    // The running scene's, or null while the scene file runs.
    SceneParamValues* CurrentParams();
    // Every parameter of the running scene back to its default; the scene is built again when
    // one that acts at restart changed.
    void ResetParams();
    // The running scene when it is the scene file's, else null.
    SceneFileTest* FileTest() const { return m_fileTest; }
    // How many scenes, files and levels have started, so that a platform showing what runs sees
    // each start, one that answers a question about unsaved edits too.
    unsigned SceneStarts() const { return m_sceneStarts; }

    Settings settings;
    float settingsHz = 60.0f;
    float viewZoom = 1.0f;
    int testIndex = 0;
    int testSelection = 0;
    int testCount = 0;
    int width = k_initialWidth;
    int height = k_initialHeight;
    int tx = 0;
    int ty = 0;
    int tw = k_initialWidth - k_panelWidth;
    int th = k_initialHeight;

  private:
    void PauseIfHeavy();
    void LeaveScene();
    bool RunLevel(SceneFileLoad load, const std::string& title, std::string& error);
    void RestartLevel();
    bool EditorKey(unsigned char key, int modifiers);
    void ShowEditorStatus();
    void CreateTest();
    void CreateFileTest();
    void RunFileTest(SceneFileLoad load);
    void DeleteTest();
    void ReloadChangedFile();
    void FrameBounds(const b2AABB& bounds);
    void ResetCamera();
    void SetHomeView();
    float HomeZoom() const;
    // The scene viewport's width over its height.
    float ViewportRatio() const;
    void ApplyProjection() const;
    void ViewBounds(b2Vec2& lower, b2Vec2& upper) const;
    void TakeWorldSwitches(const b2World& world);
    void RestoreWorldSwitches();

    const TestEntry* m_entries;
    const TestEntry* m_entry = nullptr;
    std::unique_ptr<Test> m_test;
    SceneFileTest* m_fileTest = nullptr; // m_test, when it runs the scene file
    unsigned m_sceneStarts = 0;
    int m_registryCount;
    std::vector<SceneParamValues> m_paramValues; // one per registry row
    SceneFile m_file;
    bool m_rightMouseDown = false;
    // A plain left press, where it was: a release near it is a click that selects.
    bool m_leftPressPlain = false;
    int m_leftPressX = 0;
    int m_leftPressY = 0;
    b2Vec2 m_lastp{0.0f, 0.0f};
    QuitFcn m_quit;
    SavedFcn m_saved = nullptr;
    ShareFcn m_share = nullptr;
    bool m_pauseAfterHeavySteps = false;
    double m_heavyStepSeconds = k_heavyStepSeconds;
    NoteFcn m_heavyPaused = nullptr;
    bool m_pausedAfterHeavyStep = false; // the pause is the guard's, not the user's
    int m_dockedPanelWidth = k_panelWidth;
    // The viewport's shape and the camera as the last reset left them.
    struct HomeView
    {
        float ratio;
        float zoom;
        b2Vec2 center;
    };
    HomeView m_home{k_nativeViewportRatio, 1.0f, Settings().viewCenter};
    LevelEditor m_editor;
    // Where Restart takes an edited level back to: its file, or this document.
    bool m_levelFromFile = false;
    std::string m_levelOrigin;
    std::string m_playStart; // the level as Play found it
    int m_playPause = 0;     // and whether it was paused then
    enum class DropAction
    {
        None,
        Restart,
        Switch,
        New,
        Open,
    };
    DropAction m_dropAsked = DropAction::None;
    // What the asked request is about (the scene's row, the file, the level), for only the same
    // request to go ahead, and the request itself, for ConfirmDrop.
    std::string m_dropSubject;
    std::function<void()> m_dropGoesOn;
    // Whether this request must ask first, which it does by being refused once.
    bool AskBeforeDropping(DropAction action, const std::string& subject,
                           std::function<void()> goOn);
    static const char* DropQuestion(DropAction action);
    bool StartLevel(SceneFileLoad load, const std::string& title, std::string& error);
    // The panel's world switches from before a scene file's own took their place.
    std::optional<std::array<int32, 4>> m_switchesBeforeFile;
};
