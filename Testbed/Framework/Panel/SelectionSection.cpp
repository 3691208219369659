#include "Framework/Panel/SelectionSection.h"

#include "Framework/BodyInspector.h"
#include "Framework/Panel/Widgets.h"

#include <imgui.h>

#include <string>

namespace
{
constexpr ImGuiInputTextFlags k_applyOnEnter = ImGuiInputTextFlags_EnterReturnsTrue;

// The last refused edit, shown until the next edit or selection.
struct SelectionControls
{
    const b2Body* body = nullptr;
    std::string message;
    bool edited = false; // an edit took effect in this frame
};
SelectionControls g_selectionControls;

template <typename Edit, typename Value> void apply(Edit edit, Value value)
{
    std::string error;
    bool done = edit(value, error);
    g_selectionControls.message = done ? std::string() : error;
    g_selectionControls.edited |= done;
}

void bodyControls(b2Body* body, const SceneNames* names, const Test& test)
{
    std::string name = names != nullptr ? nameOf(names, body) : test.BodyName(body);
    ImGui::Text("Name: %s", name.empty() ? "(none)" : name.c_str());
    noteControl("Name");
    int type = body->GetType();
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::Combo("##type", &type, "static\0kinematic\0dynamic\0"))
        apply([body](int t, std::string& e) { return setBodyType(body, t, e); }, type);

    b2Vec2 position = body->GetPosition();
    ImGui::TextUnformatted("Position");
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::InputFloat2("##position", &position.x, "%.3f", k_applyOnEnter))
        apply([body](b2Vec2 p, std::string& e) { return setBodyPosition(body, p, e); }, position);
    float angle = body->GetAngle();
    if (ImGui::InputFloat("Angle", &angle, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        apply([body](float a, std::string& e) { return setBodyAngle(body, a, e); }, angle);
    b2Vec2 velocity = body->GetLinearVelocity();
    ImGui::TextUnformatted("Linear velocity");
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::InputFloat2("##velocity", &velocity.x, "%.3f", k_applyOnEnter))
        apply([body](b2Vec2 v, std::string& e) { return setBodyLinearVelocity(body, v, e); },
              velocity);
    float spin = body->GetAngularVelocity();
    if (ImGui::InputFloat("Ang. vel.", &spin, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        apply([body](float w, std::string& e) { return setBodyAngularVelocity(body, w, e); }, spin);

    ImGui::Text("Mass: %g", static_cast<double>(body->GetMass()));
    noteControl("Mass");
    ImGui::Text("Inertia: %g", static_cast<double>(body->GetInertia()));
    ImGui::Text("Awake: %s  Bullet: %s", body->IsAwake() ? "yes" : "no",
                body->IsBullet() ? "yes" : "no");
}

void fixtureControls(b2Fixture* fixture, int index, const SceneNames* names)
{
    std::string name = nameOf(names, fixture);
    const std::string fixtureLabel = "Fixture " + std::to_string(index) + "/";
    ImGui::PushID(index);
    ImGui::Separator();
    ImGui::Text("Fixture %d: %s", index, name.empty() ? "(none)" : name.c_str());
    ImGui::Text("%s%s", shapeKindName(fixture->GetType()), fixture->IsSensor() ? ", sensor" : "");
    float density = fixture->GetDensity();
    if (ImGui::InputFloat("Density", &density, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        apply([fixture](float d, std::string& e) { return setFixtureDensity(fixture, d, e); },
              density);
    noteControl(fixtureLabel + "Density");
    float friction = fixture->GetFriction();
    if (ImGui::InputFloat("Friction", &friction, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        apply([fixture](float f, std::string& e) { return setFixtureFriction(fixture, f, e); },
              friction);
    noteControl(fixtureLabel + "Friction");
    float restitution = fixture->GetRestitution();
    if (ImGui::InputFloat("Restitution", &restitution, 0.0f, 0.0f, "%.3f", k_applyOnEnter))
        apply([fixture](float r, std::string& e) { return setFixtureRestitution(fixture, r, e); },
              restitution);
    noteControl(fixtureLabel + "Restitution");
    const b2Filter& filter = fixture->GetFilterData();
    ImGui::Text("Filter: 0x%04X/0x%04X/%d", filter.categoryBits, filter.maskBits,
                filter.groupIndex);
    ImGui::PopID();
}

void jointLines(b2Body* body, const SceneNames* names)
{
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
    {
        std::string name = nameOf(names, edge->joint);
        std::string other = nameOf(names, edge->other);
        ImGui::BulletText("%s %s, with %s", name.empty() ? "(none)" : name.c_str(),
                          jointKindName(edge->joint->GetType()),
                          other.empty() ? bodyTypeName(edge->other->GetType()) : other.c_str());
    }
}
} // namespace

void selectionSection(Shell& shell)
{
    b2Body* body = shell.CurrentTest()->SelectedBody();
    SelectionControls& controls = g_selectionControls;
    if (body != controls.body)
    {
        controls.body = body;
        controls.message.clear();
    }
    if (!sectionHeader("Selection"))
        return;
    if (body == nullptr)
    {
        ImGui::TextWrapped("Click a body to select it");
        return;
    }
    const SceneNames* names = shell.FileTest() != nullptr ? &shell.FileTest()->Names() : nullptr;
    bodyControls(body, names, *shell.CurrentTest());
    int index = 0;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        fixtureControls(fixture, index++, names);
    if (body->GetJointList() != nullptr)
    {
        ImGui::Separator();
        ImGui::TextUnformatted("Joints");
        jointLines(body, names);
    }
    if (!controls.message.empty())
        message(controls.message, false);
    // While a level is edited each change is one step of its undo history.
    if (controls.edited && shell.Editor().Editing())
        shell.Editor().Commit();
    controls.edited = false;
}
