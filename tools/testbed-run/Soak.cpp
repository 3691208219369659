/*
 * Plays every scene of the testbed with random input for a number of rounds and fails when the
 * process's resident memory grows too much. One Shell and one Monkey last for the whole run, so
 * the random sequence carries on from scene to scene and starts from the seed only once. In each
 * frame the Monkey acts first, then the shell runs the frame and takes up any scene change. Memory
 * is read after each full round, and the last reading is compared with that of the baseline round.
 */
#include "Soak.h"

#include "Framework/Shell.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <random>
#include <unistd.h>
#include <vector>

namespace
{
// Every key a user may press except Escape, which quits: the scenes' letters and digits, the
// shell's zoom, restart, bomb, pause and scene keys, and the capitals the shell hands on.
const char k_keys[] = "abcdefghijklmnopqrstuvwxyz0123456789ZXRPQWEASD []-=,./";
const SpecialKey k_specialKeys[] = {SpecialKey::Left, SpecialKey::Right, SpecialKey::Up,
                                    SpecialKey::Down, SpecialKey::Home,  SpecialKey::F1};

// The settings of one kind of panel control, in the panel's order.
std::vector<const IntSetting*> settingsWith(std::initializer_list<SettingsControl> controls)
{
    // Going through the table on the outside keeps its order, whatever the order of the controls
    // asked for. The result points into k_intSettings and copies nothing.
    std::vector<const IntSetting*> found;
    for (const IntSetting& setting : k_intSettings)
        for (SettingsControl control : controls)
            if (setting.control == control)
                found.push_back(&setting);
    return found;
}

const std::vector<const IntSetting*> k_panelFlags =
    settingsWith({SettingsControl::WorldSwitch, SettingsControl::DrawFlag});
const std::vector<const IntSetting*> k_panelSpinners = settingsWith({SettingsControl::Spinner});
// A spinner steps by one; a typed value jumps by up to this many.
constexpr int k_maxSpinnerJump = 10;
constexpr int k_maxHertzJump = 40;

// Percent chance that a frame starts a new gesture.
constexpr int k_gestureChance = 35;
constexpr int k_maxHeldFrames = 40;
constexpr int k_maxDragFrames = 30;

// Count must stay last, as Act uses it as the number of gestures to draw from. A new gesture goes
// before it and needs a case in Start.
enum class Gesture
{
    Key,
    SpecialKey,
    Click,
    Drag,
    ShiftDrag,
    RightDrag,
    Wheel,
    Bomb,
    PanelFlag,
    PanelNumber,
    PanelButton,
    Count,
};

struct HeldKey
{
    unsigned char key;
    int framesLeft;
};

// At most one drag runs at a time, and framesLeft of 0 means there is none. The position is the
// last one sent to the shell, so the button is released where the pointer is.
struct Drag
{
    MouseButton button = MouseButton::Left;
    int framesLeft = 0;
    int x = 0;
    int y = 0;
};

class Monkey
{
  public:
    Monkey(Shell& shell, std::uint32_t seed) : m_shell(shell), m_random(seed) {}

    // Input of one frame, before its step.
    void Act()
    {
        // Old gestures are moved on before a new one starts. A key drawn with one frame to live is
        // therefore down for this frame's step and released in the next Act; in the other order it
        // would go up before any step saw it.
        ReleaseKeys();
        MoveDrag();
        if (Chance(k_gestureChance))
            Start(static_cast<Gesture>(Below(static_cast<int>(Gesture::Count))));
    }

    // Lets go of everything, so the next scene starts with no button or key held.
    void ReleaseAll()
    {
        for (const HeldKey& held : m_heldKeys)
            m_shell.KeyboardUp(held.key);
        m_heldKeys.clear();
        if (m_drag.framesLeft > 0)
            EndDrag();
    }

  private:
    // Gives 0 to n - 1, so n must be at least 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // Below(100) gives 0 to 99, so 35 percent is met by exactly the 35 values 0 to 34.
    bool Chance(int percent) { return Below(100) < percent; }
    // Even to both sides and can be 0: Jump(10) is Below(21) - 10, from -10 to 10.
    int Jump(int most) { return Below(2 * most + 1) - most; }
    int ScreenX() { return Below(m_shell.tw); }
    int ScreenY() { return Below(m_shell.th); }

    void Start(Gesture gesture)
    {
        switch (gesture)
        {
        case Gesture::Key:
            // The 1 taken off leaves out the string's closing null character, which is no key.
            PressKey(static_cast<unsigned char>(k_keys[Below(sizeof(k_keys) - 1)]));
            break;
        case Gesture::SpecialKey:
            m_shell.KeyboardSpecial(k_specialKeys[Below(std::size(k_specialKeys))]);
            break;
        case Gesture::Click:
            Click();
            break;
        case Gesture::Drag:
            StartDrag(MouseButton::Left, 0);
            break;
        case Gesture::ShiftDrag:
            StartDrag(MouseButton::Left, k_modifierShift);
            break;
        case Gesture::RightDrag:
            StartDrag(MouseButton::Right, 0);
            break;
        case Gesture::Wheel:
            m_shell.MouseWheel(Chance(50) ? 1 : -1);
            break;
        case Gesture::Bomb:
            m_shell.Keyboard(' ');
            break;
        case Gesture::PanelFlag:
            TogglePanelFlag();
            break;
        case Gesture::PanelNumber:
            ChangePanelNumber();
            break;
        case Gesture::PanelButton:
            PressPanelButton();
            break;
        case Gesture::Count:
            break;
        }
    }

    void PressKey(unsigned char key)
    {
        m_shell.Keyboard(key);
        // Holds the key for 1 to 40 frames. A key already held gets a second entry, and each entry
        // sends its own release.
        m_heldKeys.push_back({key, 1 + Below(k_maxHeldFrames)});
    }

    void ReleaseKeys()
    {
        // The index moves on only when an entry stays. Erasing shifts the next entry into place i,
        // and stepping on would skip its countdown for this frame.
        for (size_t i = 0; i < m_heldKeys.size();)
        {
            if (--m_heldKeys[i].framesLeft > 0)
            {
                ++i;
                continue;
            }
            m_shell.KeyboardUp(m_heldKeys[i].key);
            m_heldKeys.erase(m_heldKeys.begin() + static_cast<long>(i));
        }
    }

    void Click()
    {
        // A click during a drag would press and release the left button in the middle of it, so it
        // is dropped.
        if (m_drag.framesLeft > 0)
            return;
        int x = ScreenX();
        int y = ScreenY();
        m_shell.Mouse(MouseButton::Left, true, 0, x, y);
        m_shell.Mouse(MouseButton::Left, false, 0, x, y);
    }

    void StartDrag(MouseButton button, int modifiers)
    {
        if (m_drag.framesLeft > 0)
            return;
        m_drag = {button, 1 + Below(k_maxDragFrames), ScreenX(), ScreenY()};
        m_shell.Mouse(button, true, modifiers, m_drag.x, m_drag.y);
    }

    void MoveDrag()
    {
        if (m_drag.framesLeft == 0)
            return;
        // Moves by -20 to 20 pixels and stays inside the window: from x = 5, a move of -20 gives
        // -15, which becomes 0.
        m_drag.x = b2Clamp(m_drag.x + Below(41) - 20, 0, m_shell.tw - 1);
        m_drag.y = b2Clamp(m_drag.y + Below(41) - 20, 0, m_shell.th - 1);
        m_shell.MouseMotion(m_drag.x, m_drag.y);
        // The last move is sent before the release, so a drag of one frame still moves once.
        if (--m_drag.framesLeft == 0)
            EndDrag();
    }

    void EndDrag()
    {
        // ReleaseAll can end a drag early; without this reset the next MoveDrag would carry on
        // with a button that is already up.
        m_drag.framesLeft = 0;
        m_shell.Mouse(m_drag.button, false, 0, m_drag.x, m_drag.y);
    }

    void TogglePanelFlag()
    {
        int flags = static_cast<int>(k_panelFlags.size());
        int32& flag = m_shell.settings.*k_panelFlags[Below(flags)]->field;
        flag = !flag;
    }

    // A spinner's step or a typed value, clamped as the panel clamps it.
    void ChangePanelNumber()
    {
        int spinners = static_cast<int>(k_panelSpinners.size());
        // One choice more than there are spinners, the extra one being the frequency: with three
        // spinners, 0 to 2 pick a spinner and 3 picks settingsHz.
        int choice = Below(spinners + 1);
        if (choice < spinners)
            m_shell.settings.*k_panelSpinners[choice]->field += Jump(k_maxSpinnerJump);
        else
            m_shell.settingsHz += static_cast<float>(Jump(k_maxHertzJump));
        // The jumps above may leave a value outside its limits, so this must run before the next
        // frame uses it.
        m_shell.ClampPanelValues();
    }

    void PressPanelButton()
    {
        switch (Below(3))
        {
        case 0:
            m_shell.Pause();
            break;
        case 1:
            m_shell.SingleStep();
            break;
        default:
            m_shell.Restart();
        }
    }

    Shell& m_shell;
    std::mt19937 m_random;
    std::vector<HeldKey> m_heldKeys;
    Drag m_drag;
};

// Reads Linux's own count of the process's memory, where the second number is the resident pages.
// With pages of 4096 bytes each counts as 4 kB, so 500 pages give 2000. The result is 0 when the
// file can't be read.
long residentKb()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void runScene(Shell& shell, Monkey& monkey, int row, int frames)
{
    shell.testSelection = row;
    shell.SwitchSceneIfSelected();
    // Each turn starts running: the pause and single-step gestures would otherwise keep most
    // scenes standing still.
    shell.settings.pause = 0;
    for (int frame = 0; frame < frames; ++frame)
    {
        monkey.Act();
        shell.RunFrame();
        // The random keys include those that change the scene, so a turn may finish in another
        // scene than the one it began with.
        shell.SwitchSceneIfSelected();
    }
    // The Monkey outlives the turn, and keys or a drag still held would otherwise run on into the
    // next scene.
    monkey.ReleaseAll();
}
} // namespace

int runSoak(const SoakOptions& options)
{
    Shell shell;
    shell.Start();
    Monkey monkey(shell, options.seed);
    long baselineKb = 0;
    long lastKb = 0;
    for (int round = 1; round <= options.rounds; ++round)
    {
        for (int row = 0; row < shell.testCount; ++row)
            runScene(shell, monkey, row, options.framesPerScene);
        lastKb = residentKb();
        if (round == options.baselineRound)
            baselineKb = lastKb;
        std::printf("round %d: resident %ld kB\n", round, lastKb);
        std::fflush(stdout);
    }
    // With too few rounds no baseline was taken, and comparing with its starting value of 0 would
    // count all memory as growth.
    if (options.rounds < options.baselineRound)
        return 0;
    long growthKb = lastKb - baselineKb;
    std::printf("resident growth from round %d to round %d: %ld kB (margin %ld kB)\n",
                options.baselineRound, options.rounds, growthKb, options.rssMarginKb);
    // Growth equal to the margin still passes, and so does memory that shrank, which gives a
    // negative number.
    if (growthKb > options.rssMarginKb)
    {
        std::fprintf(stderr, "testbed-run: memory grew by %ld kB, more than the %ld kB margin\n",
                     growthKb, options.rssMarginKb);
        return 1;
    }
    return 0;
}
