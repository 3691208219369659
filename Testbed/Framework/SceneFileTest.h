#pragma once

#include "Framework/SceneFile.h"
#include "Framework/Test.h"

#include <string>
#include <vector>

// The scene that runs the world of a scene file: its gravity and world flags come from the
// file, the step settings from the panel, and the mouse joint, bombs and drawing from the base.
// The top lines name the file, count what it held, tell when it was last reloaded and show the
// loader's last refusal.
class SceneFileTest : public Test
{
  public:
    // Runs the loaded world, or an empty one when the load was refused.
    SceneFileTest(const SceneFile& file, SceneFileLoad load);

    void Step(Settings* settings) override;
    void MouseDown(const b2Vec2& p) override;
    void MouseUp(const b2Vec2& p) override;

    bool Loaded() const { return m_loaded; }
    const SceneFileCounts& Counts() const { return m_counts; }
    // The library's warnings about the file as it was read, for the panel.
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    // The framing the camera starts from and Home returns to: every fixture's bounding box as
    // the file placed it. False when there is nothing to frame.
    bool HomeBounds(b2AABB& bounds) const;
    // True once a body has left the finite range: the world stays paused from then on.
    bool Stopped() const { return !m_stopMessage.empty(); }

    // For the level editor: the names it edits, the level's title when it is no file, a world
    // brought back from a snapshot, and the counts of what the level holds now.
    SceneNames& EditedNames() { return MutableNames(); }
    void SetTitle(std::string title) { m_title = std::move(title); }
    // The editor's mode line and its last refusal, shown under the level's line.
    void SetEditorLines(std::string status, std::string message)
    {
        m_editorStatus = std::move(status);
        m_editorMessage = std::move(message);
    }
    const std::string& Title() const;
    void ReplaceLevel(SceneFileLoad load);
    void Recount();

  private:
    void AdoptWorld(b2World* world);
    void DrawFileLines();
    std::string ReloadNote() const;
    void DrawErrorLines(const std::string& message);
    void CheckFinite();
    void ReleaseGround();

    const SceneFile& m_file;
    bool m_loaded;
    SceneFileCounts m_counts;
    std::vector<std::string> m_warnings;
    bool m_hasBounds = false;
    b2AABB m_bounds;
    std::string m_stopMessage;
    std::string m_title;
    std::string m_editorStatus;
    std::string m_editorMessage;
};
