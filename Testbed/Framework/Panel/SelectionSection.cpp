/*
 * Shows the selected body, its fixtures and its joints, and writes confirmed edits into the Box2D
 * objects. Each field starts from the object's current value, is edited in a local copy and, for
 * most fields, goes to a setter that can refuse it. The outcome lands in one file-wide state,
 * which fieldDrawn reads to place a refusal under its field. At the end of the frame the flags
 * gathered there decide whether the level editor commits a change.
 */
#include "Framework/Panel/SelectionSection.h"

#include "Framework/BodyInspector.h"
#include "Framework/JointInspector.h"
#include "Framework/Panel/Widgets.h"

#include <imgui.h>

#include <cstdio>
#include <string>

namespace
{
// A text field with this flag returns true only on Enter, so a half-typed number never reaches a
// setter.
constexpr ImGuiInputTextFlags k_applyOnEnter = ImGuiInputTextFlags_EnterReturnsTrue;

// The last refused edit, shown under the field it was made in until the next edit or selection.
struct SelectionControls
{
    // Only compared with the current selection to notice a change, never dereferenced.
    const b2Body* body = nullptr;
    std::string message;
    std::string messageField; // the field the message is about; "" until that field is drawn
    bool refusedNow = false;  // the field drawn next is the one whose edit was just refused
    bool edited = false;      // an edit took effect in this frame
    bool jointEdited = false; // and it was a joint's
};
SelectionControls g_selectionControls;

// The setter does not know which field it serves, so the refusal waits for the next fieldDrawn to
// give it a name. A refusable edit must therefore be followed by its own fieldDrawn before any
// other field's.
void refuse(const std::string& error)
{
    g_selectionControls.message = error;
    g_selectionControls.refusedNow = true;
}

// Ends a field: names it in the layout log and, when its edit was refused, shows why under it.
void fieldDrawn(const std::string& name)
{
    SelectionControls& controls = g_selectionControls;
    noteControl(name);
    // Claimed before the test below, so the message appears in the same frame as the refused edit.
    if (controls.refusedNow)
    {
        controls.messageField = name;
        controls.refusedNow = false;
    }
    if (!controls.message.empty() && controls.messageField == name)
        message(controls.message, true);
}

// Runs a setter that takes a value and an error string and returns whether it worked. Success
// clears the last message, even one that belongs to another field. The flag is combined with |= so
// that a refusal later in the frame does not cancel an edit that took effect.
template <typename Edit, typename Value> void apply(Edit edit, Value value)
{
    std::string error;
    bool done = edit(value, error);
    if (done)
        g_selectionControls.message.clear();
    else
        refuse(error);
    g_selectionControls.edited |= done;
}

// Counts the terminator, so a name field or a joint's line holds at most 255 bytes.
constexpr int k_nameFieldSize = 256;

// A name field of a level's part, applied with Enter; "" removes the name.
template <typename Part> void nameField(SceneNames& names, const Part* part, const char* id)
{
    char field[k_nameFieldSize];
    std::snprintf(field, sizeof(field), "%s", nameOf(&names, part).c_str());
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::InputTextWithHint(id, "name", field, sizeof(field), k_applyOnEnter))
    {
        setName(names, part, field);
        g_selectionControls.edited = true;
    }
    // Skips the leading "##", so "##bodyName" is logged as "bodyName"; an id passed in has to
    // start with those two characters.
    noteControl(id + 2);
}

// What only a level's editor changes: the sensor flag, the filter and the shape.
void fixtureEdits(b2Fixture* fixture, const std::string& fixtureLabel)
{
    bool sensor = fixture->IsSensor();
    if (ImGui::Checkbox("Sensor", &sensor))
    {
        // This setter reports no error, so the flag is raised directly instead of through apply.
        setFixtureSensor(fixture, sensor);
        g_selectionControls.edited = true;
    }
    noteControl(fixtureLabel + "Sensor");
    const b2Filter& filter = fixture->GetFilterData();
    // The filter's 16-bit members are widened to int, so a typed 70000 reaches the setter as 70000
    // instead of wrapping to 4464 here.
    int bits[3] = {filter.categoryBits, filter.maskBits, filter.groupIndex};
    ImGui::TextUnformatted("Category, mask, group");
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::InputInt3("##filter", bits, k_applyOnEnter))
        apply([fixture](const int* b, std::string& e)
              { return setFixtureFilter(fixture, b[0], b[1], b[2], e); },
              bits);
    fieldDrawn(fixtureLabel + "Filter");
    // Read only when boxSizeOf returns true; a shape that is neither a circle nor accepted there
    // gets no size fields.
    b2Vec2 size;
    if (fixture->GetType() == b2Shape::e_circle)
    {
        const auto* circle = static_cast<const b2CircleShape*>(fixture->GetShape());
        float radius = circle->m_radius;
        // setCircle takes radius and centre together, so each of the two fields passes the other
        // part as the shape holds it at that moment.
        if (ImGui::InputFloat("Radius", &radius, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
            apply([fixture, circle](float r, std::string& e)
                  { return setCircle(fixture, r, circle->m_p, e); },
                  radius);
        fieldDrawn(fixtureLabel + "Radius");
        // Read through the same pointer after a possible radius edit, which requires setCircle to
        // leave the shape object where it is.
        b2Vec2 center = circle->m_p;
        ImGui::TextUnformatted("Centre");
        ImGui::SetNextItemWidth(-1.0f);
        // b2Vec2 stores x and then y, so the address of x serves as the array of two floats that
        // ImGui expects. The other vector fields do the same.
        if (ImGui::InputFloat2("##centre", &center.x, "%.3f", k_applyOnEnter))
            apply([fixture, circle](b2Vec2 c, std::string& e)
                  { return setCircle(fixture, circle->m_radius, c, e); },
                  center);
        fieldDrawn(fixtureLabel + "Centre");
    }
    else if (boxSizeOf(fixture, size))
    {
        ImGui::TextUnformatted("Box size");
        ImGui::SetNextItemWidth(-1.0f);
        if (ImGui::InputFloat2("##size", &size.x, "%.3f", k_applyOnEnter))
            apply([fixture](b2Vec2 s, std::string& e) { return setBoxSize(fixture, s, e); }, size);
        fieldDrawn(fixtureLabel + "Box size");
    }
}

// Switches take effect on the click and cannot be refused, while values go through setJointValue,
// which can refuse them. The value branch repeats the steps of apply because it has to raise
// jointEdited instead of edited.
void jointControls(b2Joint* joint, SceneNames& names)
{
    ImGui::Separator();
    ImGui::Text("Joint: %s", jointKindName(joint->GetType()));
    // A new name raises edited, not jointEdited, so a rename alone is committed through
    // CommitInspected.
    nameField(names, joint, "##jointName");
    for (const JointSwitch* row : jointSwitches(joint))
    {
        bool on = row->get(joint);
        if (ImGui::Checkbox(row->label, &on))
        {
            row->set(joint, on);
            g_selectionControls.jointEdited = true;
        }
        noteControl(std::string("Joint/") + row->label);
    }
    for (const JointValue* row : jointValues(joint))
    {
        float value = row->get(joint);
        if (ImGui::InputFloat(row->label, &value, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        {
            std::string error;
            bool done = setJointValue(joint, *row, value, error);
            if (done)
                g_selectionControls.message.clear();
            else
                refuse(error);
            g_selectionControls.jointEdited |= done;
        }
        fieldDrawn(std::string("Joint/") + row->label);
    }
}

void bodyControls(b2Body* body, const Test& test)
{
    std::string name = test.BodyName(body);
    ImGui::Text("Name: %s", name.empty() ? "(none)" : name.c_str());
    noteControl("Name");
    int type = body->GetType();
    ImGui::SetNextItemWidth(-1.0f);
    // The chosen index is passed on as the body type, so the list has to keep b2BodyType's order:
    // picking "dynamic" gives 2, which is b2_dynamicBody.
    if (ImGui::Combo("##type", &type, "static\0kinematic\0dynamic\0"))
        apply([body](int t, std::string& e) { return setBodyType(body, t, e); }, type);
    fieldDrawn("Type");

    // Read afresh each frame, so the field follows a moving body; ImGui holds the text being typed
    // in a buffer of its own.
    b2Vec2 position = body->GetPosition();
    ImGui::TextUnformatted("Position");
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::InputFloat2("##position", &position.x, "%.3f", k_applyOnEnter))
        apply([body](b2Vec2 p, std::string& e) { return setBodyPosition(body, p, e); }, position);
    fieldDrawn("Position");
    float angle = body->GetAngle();
    if (ImGui::InputFloat("Angle", &angle, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        apply([body](float a, std::string& e) { return setBodyAngle(body, a, e); }, angle);
    fieldDrawn("Angle");
    b2Vec2 velocity = body->GetLinearVelocity();
    ImGui::TextUnformatted("Linear velocity");
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::InputFloat2("##velocity", &velocity.x, "%.3f", k_applyOnEnter))
        apply([body](b2Vec2 v, std::string& e) { return setBodyLinearVelocity(body, v, e); },
              velocity);
    fieldDrawn("Linear velocity");
    float spin = body->GetAngularVelocity();
    if (ImGui::InputFloat("Ang. vel.", &spin, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        apply([body](float w, std::string& e) { return setBodyAngularVelocity(body, w, e); }, spin);
    fieldDrawn("Angular velocity");

    ImGui::Text("Mass: %g", static_cast<double>(body->GetMass()));
    noteControl("Mass");
    ImGui::Text("Inertia: %g", static_cast<double>(body->GetInertia()));
    ImGui::Text("Awake: %s  Bullet: %s", body->IsAwake() ? "yes" : "no",
                body->IsBullet() ? "yes" : "no");
}

// The names to show come from `names`; `edited` is null unless a level is being edited. Density,
// friction and restitution can be changed either way, but the name, sensor flag, filter and shape
// only with `edited` set.
void fixtureControls(b2Fixture* fixture, int index, const SceneNames* names, SceneNames* edited)
{
    std::string name = nameOf(names, fixture);
    // The index makes names such as "Fixture 0/Density" unique within the body, so a refusal shows
    // under one fixture's field and not under the same field of each fixture.
    const std::string fixtureLabel = "Fixture " + std::to_string(index) + "/";
    // The labels below repeat for each fixture, so ImGui needs the index to tell their widgets
    // apart.
    ImGui::PushID(index);
    ImGui::Separator();
    ImGui::Text("Fixture %d: %s", index, name.empty() ? "(none)" : name.c_str());
    if (edited != nullptr)
        nameField(*edited, fixture, "##fixtureName");
    ImGui::Text("%s%s", shapeKindName(fixture->GetType()), fixture->IsSensor() ? ", sensor" : "");
    float density = fixture->GetDensity();
    if (ImGui::InputFloat("Density", &density, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        apply([fixture](float d, std::string& e) { return setFixtureDensity(fixture, d, e); },
              density);
    fieldDrawn(fixtureLabel + "Density");
    float friction = fixture->GetFriction();
    if (ImGui::InputFloat("Friction", &friction, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        apply([fixture](float f, std::string& e) { return setFixtureFriction(fixture, f, e); },
              friction);
    fieldDrawn(fixtureLabel + "Friction");
    float restitution = fixture->GetRestitution();
    if (ImGui::InputFloat("Restitution", &restitution, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        apply([fixture](float r, std::string& e) { return setFixtureRestitution(fixture, r, e); },
              restitution);
    fieldDrawn(fixtureLabel + "Restitution");
    if (edited != nullptr)
        fixtureEdits(fixture, fixtureLabel);
    else
    {
        // Category and mask are bit sets and shown in hexadecimal, the group is a signed number:
        // Box2D's default filter reads 0x0001/0xFFFF/0.
        const b2Filter& filter = fixture->GetFilterData();
        ImGui::Text("Filter: 0x%04X/0x%04X/%d", filter.categoryBits, filter.maskBits,
                    filter.groupIndex);
    }
    ImGui::PopID();
}

// While a level is edited a click on a joint's line selects it.
void jointLines(b2Body* body, const SceneNames* names, LevelEditor& editor)
{
    int index = 0;
    // Box2D gives each body its own edge for a joint, and edge->other is the body at the far end.
    // When that body has no name, the line shows its type instead.
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
    {
        std::string name = nameOf(names, edge->joint);
        std::string other = nameOf(names, edge->other);
        char line[k_nameFieldSize];
        std::snprintf(line, sizeof(line), "%s %s, with %s", name.empty() ? "(none)" : name.c_str(),
                      jointKindName(edge->joint->GetType()),
                      other.empty() ? bodyTypeName(edge->other->GetType()) : other.c_str());
        if (!editor.Editing())
        {
            ImGui::Bullet();
            ImGui::TextWrapped("%s", line);
            continue;
        }
        // Two joints can produce the same text, so the index keeps their lines distinct to ImGui.
        ImGui::PushID(index++);
        if (ImGui::Selectable(line))
            editor.SelectJoint(edge->joint, false);
        ImGui::PopID();
    }
}
} // namespace

void selectionSection(Shell& shell)
{
    b2Body* body = shell.CurrentTest()->SelectedBody();
    SelectionControls& controls = g_selectionControls;
    // Done before the header test, so a new selection drops the old message even while the section
    // is closed.
    if (body != controls.body)
    {
        controls.body = body;
        controls.message.clear();
        controls.messageField.clear();
    }
    if (!sectionHeader("Selection"))
        return;
    LevelEditor& editor = shell.Editor();
    // Non-null exactly while a level is being edited, so the pointer doubles as that flag in the
    // calls below.
    SceneNames* edited = editor.Editing() ? &shell.FileTest()->EditedNames() : nullptr;
    // Joint controls need a single selected joint; with two or more selected, none is shown.
    b2Joint* joint =
        editor.SelectedJoints().size() == 1 ? editor.SelectedJoints().front() : nullptr;
    if (body == nullptr && joint == nullptr)
    {
        ImGui::TextWrapped("Click a body to select it");
        return;
    }
    const SceneNames* names = &shell.CurrentTest()->Names();
    if (body != nullptr)
    {
        bodyControls(body, *shell.CurrentTest());
        if (edited != nullptr)
            nameField(*edited, static_cast<const b2Body*>(body), "##bodyName");
        // Box2D puts a new fixture at the head of the list, so index 0 is the one added last.
        int index = 0;
        // The walk steps on from a fixture after its controls have run, so the setters have to
        // change a fixture in place and not replace it.
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            fixtureControls(fixture, index++, names, edited);
        if (body->GetJointList() != nullptr)
        {
            ImGui::Separator();
            ImGui::TextUnformatted("Joints");
            jointLines(body, names, editor);
        }
    }
    if (joint != nullptr && edited != nullptr)
        jointControls(joint, *edited);
    // While a level is edited each change is one step of its undo history; a joint's values are
    // then read back as the library writes them.
    if (editor.Editing() && controls.jointEdited)
        editor.CommitJointEdit();
    else if (editor.Editing() && controls.edited)
        editor.CommitInspected();
    // Cleared outside editing too, where nothing is committed, so that an edit to a running scene
    // is not taken for a level edit later. The early returns above come before any control is
    // drawn and cannot leave a flag set.
    controls.edited = false;
    controls.jointEdited = false;
}
