#pragma once

#include "Framework/BodyRecord.h"
#include "Framework/JointInspector.h"
#include "Framework/SceneFile.h"

#include <box2d/box2d.h>
#include <json/json.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class DebugDraw;
class Halvex;
class SceneFileTest;

// The level editor: a mode of the shell that stops the running level and turns the left mouse
// button into tools that build and change it. Every edit acts on the live world and ends in one
// command of the undo history, so that undo and redo bring back exactly the level that was. As
// writing a large level takes many frames, a command keeps only what its edit touched, before and
// after (where moved bodies stood and stand, an inspected body's values, a new body as the
// scene-file library writes it, a new joint's definition), and the level's snapshot as the
// library writes it is taken when Play, a save or an edit of another kind asks for it. The
// panel, the web page and the headless runner issue the same commands.
enum class EditorMode
{
    Off,  // no level is edited: the scenes run as ever
    Edit, // the level stands still and the left button edits it
    Play, // the level runs from where it stood; Stop brings back that state
};

enum class EditorTool
{
    Select,
    Box,
    Circle,
    Polygon,
    Edge,
    Chain,
    Joint,
};

// The tools by the names the runner's "tool" action and the panel use, in the panel's order.
struct EditorToolName
{
    const char* name;
    EditorTool tool;
};
extern const EditorToolName k_editorTools[7];
// The joint kinds a tool makes, by the format's names: every kind but the mouse joint.
extern const b2JointType k_editorJointKinds[10];

bool editorToolByName(const std::string& name, EditorTool& tool);
// A joint kind by the format's name ("revolute", "rope", ...); false for "mouse" and others.
bool editorJointKindByName(const std::string& name, b2JointType& kind);
bool bodyTypeByName(const std::string& name, b2BodyType& type);

class LevelEditor
{
  public:
    // At least this many edits can be undone one by one.
    static constexpr size_t k_undoSteps = 200;
    static constexpr float k_defaultGridSize = 0.5f;
    // New bodies' fixtures: a dynamic one has mass.
    static constexpr float k_newDensity = 1.0f;
    static constexpr float k_newFriction = 0.2f;
    static constexpr float k_newRestitution = 0.0f;
    static constexpr int k_maxPolygonPoints = b2_maxPolygonVertices;
    // Pixels around a point that still pick a handle or a joint's anchor.
    static constexpr float k_pickPixels = 6.0f;
    // A pulley's ground anchors stand this far above its anchors until the panel sets them.
    static constexpr float k_pulleyGroundHeight = 2.0f;

    EditorMode Mode() const { return m_mode; }
    bool Active() const { return m_mode != EditorMode::Off; }
    bool Editing() const { return m_mode == EditorMode::Edit; }

    // Takes the level scene over in this mode with a fresh history whose first entry is the
    // level as it is; false when the world holds what the library cannot write (error says why).
    bool Begin(SceneFileTest* level, EditorMode mode, std::string& error);
    // The shell dropped the level scene: the editor rests.
    void Detach();
    void SetMode(EditorMode mode);

    // The level as the library writes it: the history's current entry, written now when a move
    // reached it.
    const std::string& Snapshot();
    // Brings back a snapshot taken before (the state Play started from, say) as a new level
    // state without a history entry of its own.
    bool Restore(const std::string& document);
    // Writes the level and adds it to the history when it differs from the current entry;
    // refuses (and undoes) a state the library would not read back.
    bool Commit();
    // Commit for an edit of the inspector or a vertex drag, which changed only the body the
    // inspector shows and the name of the lone selected joint: kept as their values before and
    // after. Refuses (and undoes) a body the library would not read back.
    bool CommitInspected();
    // Commit for what may have changed the level outside the editor's edits (a world switch of
    // the panel) before Play or a save: after a move with nothing else changed, only writes
    // the current entry.
    bool CommitOutsideEdits();
    // Commits, then builds the level again from what was written, so that a joint's values show as
    // the library reads them back (a spring or a rope the format writes in its own terms).
    bool CommitAndReload();
    // Commit for an edit of the lone selected joint's values in the inspector: the joint is given
    // the values the library reads back for it and kept as its values before and after. Where
    // the setters cannot give exactly what the library would read back, CommitAndReload.
    bool CommitJointEdit();
    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_position > m_floor; }
    bool CanRedo() const { return m_position + 1 < m_history.size(); }
    // Edits since the level was taken over or last saved.
    bool Unsaved() const { return m_history[m_position].serial != m_savedSerial; }
    void NoteSaved() { m_savedSerial = m_history[m_position].serial; }

    EditorTool Tool() const { return m_tool; }
    void SetTool(EditorTool tool);
    b2JointType JointKind() const { return m_jointKind; }
    // Picks the joint tool of this kind; for a gear, joins the two selected joints at once.
    void SetJointKind(b2JointType kind);
    b2BodyType NewBodyType() const { return m_bodyType; }
    void SetNewBodyType(b2BodyType type) { m_bodyType = type; }
    // 0: no snapping.
    float GridSize() const { return m_gridSize; }
    void SetGridSize(float size);
    float GridStep() const { return m_gridStep; }
    void SetGridStep(float size);
    // The ground anchors of the next pulley, world coordinates; unset: above each anchor.
    std::optional<b2Vec2> pulleyGroundA;
    std::optional<b2Vec2> pulleyGroundB;

    // The world distance a few pixels cover at the current zoom.
    void SetPixelSize(float worldPerPixel) { m_pixel = worldPerPixel; }

    // The left button and the pointer, in world coordinates; shift adds to the selection.
    void MouseDown(const b2Vec2& p, bool shift);
    void MouseMove(const b2Vec2& p);
    void MouseUp(const b2Vec2& p);
    // Ends the polygon, edge or chain being drawn.
    void Finish();
    void DeleteSelection();
    void DuplicateSelection();
    void RotateSelection(float degrees);

    const std::vector<b2Body*>& Selection() const { return m_selection; }
    const std::vector<b2Joint*>& SelectedJoints() const { return m_selectedJoints; }
    void SelectJoint(b2Joint* joint, bool add);
    // Why the last command was refused, until the next one.
    const std::string& Message() const { return m_message; }

    // The grid under the level, then the selection, handles and the shape being drawn.
    void DrawGrid(DebugDraw& draw, const b2Vec2& lower, const b2Vec2& upper) const;
    void DrawOverlay(DebugDraw& draw) const;

  private:
    // Where a body of the level stands, by its place in the world's list.
    struct Placement
    {
        int index;
        b2Vec2 position;
        float angle;
    };
    // What the document holds of the world itself, which a move keeps.
    struct WorldSettings
    {
        b2Vec2 gravity;
        bool allowSleeping, autoClearForces, warmStarting, continuousPhysics, subStepping;
        bool operator==(const WorldSettings& other) const;
    };
    // What the inspector changed: the body it shows and the lone selected joint's name and
    // values, by their places in the world's lists (-1: none).
    struct Inspected
    {
        int body = -1;
        BodyRecord before, after;
        int joint = -1;
        std::string jointBefore, jointAfter;
        bool valuesChanged = false;
        JointValues valuesBefore, valuesAfter;
        // The joint as written before the edit and whether its bodies kept their state through
        // the edit's waking them; only while the edit is made.
        Json::Value jointWritten;
        bool bodiesUnchanged = false;
    };
    // A body a tool made, as the library writes it and as it writes once read back: it stands at
    // the head of the world's list.
    struct AddedBody
    {
        Json::Value document;
        Json::Value written;
    };
    // A joint the joint tool made, by its definition with its bodies (and a gear's joints) by
    // their places in the world's lists: it stands at the head of the joints' list.
    struct AddedJoint
    {
        std::shared_ptr<const b2JointDef> def;
        int bodyA, bodyB;
        int joint1 = -1, joint2 = -1;
    };
    // Copies of bodies with the joints among them, made as the tools make bodies and joints: the
    // bodies at the head of the world's list in their order, each with its names, then the
    // joints (gears last) at the head of the joints' list, each by the places it names once made.
    struct CopiedBody
    {
        AddedBody body;
        std::string name;
        std::vector<std::string> fixtureNames;
    };
    struct CopiedJoint
    {
        AddedJoint joint;
        std::string name;
    };
    struct Duplicated
    {
        std::vector<CopiedBody> bodies;
        std::vector<CopiedJoint> joints;
    };
    using Delta = std::variant<std::monostate, Inspected, AddedBody, AddedJoint, Duplicated>;
    // One state of the history: its document, or the state before it with what its edit touched
    // made anew: moved bodies placed, or a delta (its document is written only when asked for).
    struct Step
    {
        std::string document;
        std::vector<Placement> before;
        std::vector<Placement> after;
        Delta delta;
        WorldSettings settings;
        unsigned serial;
        bool IsMove() const { return !after.empty(); }
        // Undo and redo change only what the edit touched in the live world.
        bool Touched() const { return IsMove() || delta.index() != 0; }
    };

    enum class Drag
    {
        None,
        Move,
        Rotate,
        Box,
        Shape,
        Joint,
        Vertex,
    };

    b2World& World() const;
    SceneNames& Names() const;
    b2Vec2 Snap(const b2Vec2& p) const;
    bool Refuse(const std::string& message);
    void ClearSelection();
    void SetSelection(std::vector<b2Body*> bodies);
    void SyncInspector();
    bool Selected(const b2Body* body) const;
    b2Body* BodyAt(const b2Vec2& p) const;
    b2Joint* JointAt(const b2Vec2& p) const;
    std::vector<b2Body*> BodiesInBox(const b2Vec2& a, const b2Vec2& b) const;
    bool SelectionBounds(b2AABB& bounds) const;
    b2Vec2 SelectionCenter() const;
    b2Vec2 RotateHandle() const;
    float HandleRadius() const { return k_pickPixels * m_pixel; }

    bool VertexDown(const b2Vec2& p);
    void SelectDown(const b2Vec2& p, bool shift);
    void SelectUp(const b2Vec2& p);
    void MoveSelection(const b2Vec2& delta);
    void TurnSelection(const b2Vec2& center, float angle);
    void AddPoint(const b2Vec2& p);
    void EndShape(bool closed);
    void MakeBox(const b2Vec2& a, const b2Vec2& b);
    void MakeCircle(const b2Vec2& center, const b2Vec2& rim);
    void MakeJoint(const b2Vec2& anchorA, const b2Vec2& anchorB);
    void MakeGear();
    // Adds a body of the panel's type at `origin` with these fixtures (format objects), or
    // refuses it as the loader would; the new body becomes the selection.
    bool AddBody(const b2Vec2& origin, const std::vector<Json::Value>& fixtures);
    bool AddJoint(const b2JointDef& def);
    // Ends the edit that made this body: it is built again as the library reads it back, so
    // that its redo builds the same body.
    bool CommitAddedBody(b2Body* body);
    // Gives the live world the state on the other side of a step kept as what it touched; false
    // when the world does not hold what the step names.
    bool Apply(const Step& step, bool forward);
    bool ApplyInspected(const Inspected& edit, bool forward);
    // Gives the joint the values the library reads back for it, checking that these and the
    // values before the edit set in place write exactly as a level read back would.
    bool SetReadBackValues(b2Joint* joint, Inspected& edit, std::string& error);
    bool ApplyAddedBody(const AddedBody& added, bool forward);
    bool ApplyAddedJoint(const AddedJoint& added, bool forward);
    bool ApplyDuplicated(const Duplicated& copies, bool forward);
    // Builds the copies into the world; false (and nothing built) when one does not read back.
    bool BuildCopies(const Duplicated& copies);
    b2Body* BuildCopy(Halvex& json, const CopiedBody& copy);
    b2Joint* BuildJoint(const AddedJoint& joint);
    // The copies the selection's duplicate makes, `offset` away, with the joints among them;
    // gives each joint's copy as the library should write it, but for the places it names.
    std::vector<Json::Value> CopiesOfSelection(const b2Vec2& offset, Duplicated& copies);
    // Whether the heads of the world's lists hold these copies and nothing joins them to others.
    bool CopiesAtHead(const Duplicated& copies) const;
    // Records the inspected body and the lone selected joint's name as they are.
    void NoteInspected();
    b2Body* BodyAtIndex(int index) const;
    int IndexOf(const b2Body* body) const;
    b2Joint* JointAtIndex(int index) const;
    int IndexOf(const b2Joint* joint) const;
    void ForgetJoint(b2Joint* joint);
    void DestroyBody(b2Body* body);
    WorldSettings SettingsOf() const;
    std::vector<Placement> Placements() const;
    void Place(const std::vector<Placement>& placements);
    void Push(Step step);
    bool LiveIsCurrent() const;
    // Brings the live world to the history's state at this position.
    bool Reach(size_t position);
    void TakeStart();
    // Ends a move or turn of the selection, which stood at m_start.
    bool CommitMove();
    std::vector<int> SelectionIndices() const;
    void SelectIndices(const std::vector<int>& indices);
    std::vector<int> JointIndices() const;
    void SelectJointIndices(const std::vector<int>& indices);

    SceneFileTest* m_level = nullptr;
    EditorMode m_mode = EditorMode::Off;
    std::deque<Step> m_history;
    size_t m_position = 0;
    // The oldest state undo reaches; the older ones are kept while a later one has no document.
    size_t m_floor = 0;
    unsigned m_serial = 0;
    unsigned m_savedSerial = 0;
    Inspected m_inspected; // the inspected body and joint name as the last command left them
    std::vector<Placement> m_start; // where the selection stood when a move or turn began
    bool m_startExact = false;      // and placing it there again gives back its state

    EditorTool m_tool = EditorTool::Select;
    b2JointType m_jointKind = e_revoluteJoint;
    b2BodyType m_bodyType = b2_dynamicBody;
    float m_gridSize = 0.0f;
    float m_gridStep = k_defaultGridSize;
    float m_pixel = 0.05f;

    std::vector<b2Body*> m_selection;
    std::vector<b2Joint*> m_selectedJoints;
    std::string m_message;

    Drag m_drag = Drag::None;
    b2Vec2 m_press{0.0f, 0.0f};
    b2Vec2 m_last{0.0f, 0.0f};
    b2Vec2 m_pivot{0.0f, 0.0f};   // the centre a rotation turns about
    b2Vec2 m_applied{0.0f, 0.0f}; // how far a move has taken the selection
    bool m_shiftPress = false;
    bool m_moved = false;
    std::vector<b2Vec2> m_points;         // of the polygon, edge or chain being drawn
    b2Fixture* m_vertexFixture = nullptr; // the fixture whose vertex a drag moves
    int m_vertexIndex = 0;
};
