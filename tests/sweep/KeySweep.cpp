// Every scene under every single key a keyboard can send, run headless exactly as the frame
// loop does: each key held for 10,000 frames, and pressed and released on each of 10,000
// frames, at the panel's slowest and fastest step rates. The process must stay alive, every
// body finite and no text line may show inf or nan.
//
// Most keys do nothing in a given scene. A short probe at each rate tells them apart: a key
// whose press, hold and taps leave every frame's world, drawing, camera and scene row bit for
// bit as they are with no key at all would give the long runs of the run with no key, which
// runs anyway. A key that moves only the camera leaves the world and the text lines of that run
// too, so only the camera is checked under its 10,000 presses. A key that switches to another
// scene acts the same from every scene, so its long runs go once, from the first scene.

#include "Framework/Shell.h"
#include "Tests/zelvan_StickyProjectiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int k_sweepFrames = 10000;
constexpr float k_stepRates[] = {k_hertzSetting.min, k_hertzSetting.max};
// The probe holds a key for half its frames and taps it for the other half: at 5 Hz that is 6 s
// of each, long enough for a body to settle before a key acts on it (a jump needs a foot on the
// ground).
constexpr int k_probeFrames = 60;

struct Key
{
    bool special;
    int code;
};

std::string nameOf(const Key& key)
{
    if (key.special)
        return "special key " + std::to_string(key.code);
    if (std::isgraph(key.code))
        return std::string("key '") + static_cast<char>(key.code) + "'";
    return "key " + std::to_string(key.code);
}

// Every character code a window can deliver and every special key the core names.
std::vector<Key> everyKey()
{
    std::vector<Key> keys;
    for (int code = 0; code < 256; ++code)
        keys.push_back({false, code});
    for (int code = 0; code < static_cast<int>(SpecialKey::Count); ++code)
        keys.push_back({true, code});
    return keys;
}

// A frame's fingerprint: the world's bodies and the drawing, the camera, and the scene row.
struct Print
{
    std::uint64_t scene;
    std::uint64_t camera;
    int row;
};

// What a key does in a scene, in rising order of what its long runs must cover.
enum class Effect
{
    None,
    Camera,
    SceneSwitch,
    Scene,
};

enum class Mode
{
    None,
    Held,
    Tapped,
    Probe,
};

// A fast hash of plain bytes, eight at a time.
struct Hash
{
    std::uint64_t value = 1469598103934665603ull;
    void bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; size >= sizeof(std::uint64_t);
             size -= sizeof(std::uint64_t), p += sizeof(std::uint64_t))
        {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof(word));
            mix(word);
        }
        std::uint64_t tail = 0;
        if (size > 0)
            std::memcpy(&tail, p, size);
        mix(tail ^ size);
    }
    template <typename T> void add(const T& value) { bytes(&value, sizeof(value)); }

  private:
    void mix(std::uint64_t word)
    {
        value = (value ^ word) * 0x100000001b3ull;
        value ^= value >> 29;
    }
};

// "inf" or "nan" standing as a word, the way printf spells a number that is not finite.
bool showsNonFinite(const std::string& line)
{
    for (const char* word : {"inf", "nan"})
        for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1))
        {
            bool before = at > 0 && std::isalpha(static_cast<unsigned char>(line[at - 1]));
            size_t end = at + 3;
            bool after = end < line.size() && std::isalpha(static_cast<unsigned char>(line[end]));
            if (!before && !after)
                return true;
        }
    return false;
}

bool bodiesFinite(b2World& world)
{
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (!body->GetPosition().IsValid() || !std::isfinite(body->GetAngle()) ||
            !body->GetLinearVelocity().IsValid() || !std::isfinite(body->GetAngularVelocity()))
            return false;
    return true;
}

void ignoreQuit(int)
{
}

void press(Shell& shell, const Key& key)
{
    if (key.special)
        shell.KeyboardSpecial(static_cast<SpecialKey>(key.code));
    else
        shell.Keyboard(static_cast<unsigned char>(key.code));
}

// The shell has no use for special-key releases.
void release(Shell& shell, const Key& key)
{
    if (!key.special)
        shell.KeyboardUp(static_cast<unsigned char>(key.code));
}

// A key that moves only the camera, pressed 10,000 times in the scene: the view stays finite
// and still maps the viewport's corners to distinct points.
bool cameraStaysFinite(int row, const Key& key, std::string& failure)
{
    Shell shell;
    shell.testIndex = row;
    shell.Start();
    for (int i = 0; i < k_sweepFrames; ++i)
    {
        press(shell, key);
        release(shell, key);
        b2Vec2 topLeft = shell.ConvertScreenToWorld(0, 0);
        b2Vec2 bottomRight = shell.ConvertScreenToWorld(shell.tw, shell.th);
        if (!topLeft.IsValid() || !bottomRight.IsValid() || !(topLeft.x < bottomRight.x))
        {
            failure = "press " + std::to_string(i + 1) + ": the view is lost";
            return false;
        }
    }
    return true;
}

const Key k_noKey{false, 0};

// One run of a scene from its start, with one key in one mode, frame by frame.
class SceneRun
{
  public:
    // The long runs record text lines only; the short probes record every drawing call.
    SceneRun(int row, float hertz, Key key, Mode mode, int frames)
        : m_recorder(frames == k_sweepFrames), m_key(key), m_mode(mode), m_frames(frames)
    {
        // Runs compare bit for bit, so each starts from what a new process starts with: rand()
        // unseeded, and the arrow picture that Sticky projectiles keeps over restarts.
        std::srand(1);
        g_showArrowGraphic = true;
        m_shell.SetQuitFunction(ignoreQuit);
        m_shell.settings.drawStatistics = 1;
        m_shell.settingsHz = hertz;
        m_shell.testIndex = row;
        m_shell.Start();
    }

    // Runs every frame; returns false at the first frame that breaks the rules, saying why.
    bool Check(std::string& failure)
    {
        for (int frame = 0; frame < m_frames; ++frame)
        {
            RunFrame(frame);
            if (!bodiesFinite(*m_shell.CurrentTest()->GetWorld()))
                return fail(failure, frame, "a body is not finite");
            for (const std::string& line : m_recorder.Texts())
                if (showsNonFinite(line))
                    return fail(failure, frame, "text line '" + line + "'");
        }
        return true;
    }

    // Every frame's fingerprint.
    std::vector<Print> Fingerprints()
    {
        std::vector<Print> prints;
        for (int frame = 0; frame < m_frames; ++frame)
        {
            RunFrame(frame);
            prints.push_back(Fingerprint());
        }
        return prints;
    }

    // What the key changed against the fingerprints of the run with no key, up to the first
    // frame where it changed the scene.
    Effect EffectAgainst(const std::vector<Print>& untouched)
    {
        Effect effect = Effect::None;
        for (int frame = 0; frame < m_frames; ++frame)
        {
            RunFrame(frame);
            Print print = Fingerprint();
            if (print.row != untouched[frame].row)
                return Effect::SceneSwitch;
            if (print.scene != untouched[frame].scene)
                return Effect::Scene;
            if (print.camera != untouched[frame].camera)
                effect = Effect::Camera;
        }
        return effect;
    }

  private:
    void RunFrame(int frame)
    {
        Input(frame);
        m_recorder.Clear();
        DebugDraw::SetRecorder(&m_recorder);
        m_shell.RunFrame();
        DebugDraw::SetRecorder(nullptr);
        m_shell.SwitchSceneIfSelected();
    }

    // Held: down before the first step and never let go. Tapped: down and up before every step.
    // Probe: held for the first half, tapped for the second.
    void Input(int frame)
    {
        bool held = m_mode == Mode::Held || (m_mode == Mode::Probe && frame < m_frames / 2);
        bool tapped = m_mode == Mode::Tapped || (m_mode == Mode::Probe && frame >= m_frames / 2);
        if (held && frame == 0)
            Press();
        if (m_mode == Mode::Probe && frame == m_frames / 2)
            Release();
        if (tapped)
        {
            Press();
            Release();
        }
    }

    void Press() { press(m_shell, m_key); }
    void Release() { release(m_shell, m_key); }

    Print Fingerprint() const
    {
        Hash scene;
        scene.add(m_shell.settings.pause);
        b2World& world = *m_shell.CurrentTest()->GetWorld();
        scene.add(world.GetJointCount());
        for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        {
            scene.add(body->GetTransform());
            scene.add(body->GetLinearVelocity());
            scene.add(body->GetAngularVelocity());
        }
        for (const DrawCommand& command : m_recorder.Commands())
        {
            scene.add(command.kind);
            scene.bytes(command.points.data(), command.points.size() * sizeof(b2Vec2));
            scene.bytes(command.colors.data(), command.colors.size() * sizeof(b2Color));
            scene.add(command.size);
            scene.bytes(command.text.data(), command.text.size());
            scene.add(command.x);
            scene.add(command.y);
        }
        Hash camera;
        camera.add(m_shell.settings.viewCenter);
        camera.add(m_shell.viewZoom);
        return {scene.value, camera.value, m_shell.testIndex};
    }

    bool fail(std::string& failure, int frame, const std::string& what) const
    {
        failure = "frame " + std::to_string(frame) + ": " + what;
        return false;
    }

    Shell m_shell;
    DrawRecorder m_recorder;
    Key m_key;
    Mode m_mode;
    int m_frames;
};

class KeySweep : public ::testing::TestWithParam<int>
{
};

// Keys and what they do in the scene of this row at both rates: a key that acts at one rate is
// swept at both.
std::vector<std::pair<Key, Effect>> actingKeys(int row)
{
    std::vector<std::pair<Key, Effect>> acting;
    const std::vector<Key> keys = everyKey();
    std::vector<Effect> effects(keys.size(), Effect::None);
    for (float hertz : k_stepRates)
    {
        const std::vector<Print> untouched =
            SceneRun(row, hertz, k_noKey, Mode::None, k_probeFrames).Fingerprints();
        for (size_t i = 0; i < keys.size(); ++i)
        {
            SceneRun probe(row, hertz, keys[i], Mode::Probe, k_probeFrames);
            effects[i] = std::max(effects[i], probe.EffectAgainst(untouched));
        }
    }
    for (size_t i = 0; i < keys.size(); ++i)
        if (effects[i] != Effect::None)
            acting.emplace_back(keys[i], effects[i]);
    return acting;
}

TEST_P(KeySweep, EveryKeyHeldAndTappedTenThousandFramesAtBothStepRates)
{
    const int row = GetParam();
    const std::vector<std::pair<Key, Effect>> acting = actingKeys(row);
    std::string failure;
    for (const auto& [key, effect] : acting)
    {
        if (effect != Effect::Camera)
            continue;
        EXPECT_TRUE(cameraStaysFinite(row, key, failure)) << nameOf(key) << ": " << failure;
    }

    for (float hertz : k_stepRates)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(hertz)) + " Hz");
        EXPECT_TRUE(SceneRun(row, hertz, k_noKey, Mode::None, k_sweepFrames).Check(failure))
            << "no key: " << failure;
        for (const auto& [key, effect] : acting)
        {
            if (effect == Effect::Camera || (effect == Effect::SceneSwitch && row != 0))
                continue;
            for (Mode mode : {Mode::Held, Mode::Tapped})
                EXPECT_TRUE(SceneRun(row, hertz, key, mode, k_sweepFrames).Check(failure))
                    << nameOf(key) << (mode == Mode::Held ? " held: " : " tapped: ") << failure;
        }
    }

    const char* const k_effectNames[] = {"", " (camera)", " (switch)", ""};
    std::string swept;
    for (const auto& [key, effect] : acting)
        swept +=
            (swept.empty() ? "" : ", ") + nameOf(key) + k_effectNames[static_cast<int>(effect)];
    std::printf("%s: keys that act: %s\n", g_testEntries[row].name, swept.c_str());
}

std::string sceneName(const ::testing::TestParamInfo<int>& info)
{
    std::string name;
    for (const char* c = g_testEntries[info.param].name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, KeySweep, ::testing::Range(0, countTestEntries(g_testEntries)),
                         sceneName);
} // namespace
