#pragma once

// What the inspector shows of a joint and the edits it makes: one table of the values a joint
// kind lets the editor change (limits, motor, stiffness and damping, lengths, ratio), each checked
// as the scene-file loader checks a file's values before they reach the physics library, whose
// assertions would stop the process.

#include <box2d/box2d.h>

#include <string>
#include <vector>

// A switch of a joint kind: a limit or a motor turned on.
struct JointSwitch
{
    const char* label;
    b2JointType kind;
    bool (*get)(const b2Joint*);
    void (*set)(b2Joint*, bool);
};

// A number of a joint kind, with the reason a value is refused ("" when it is taken).
struct JointValue
{
    const char* label;
    b2JointType kind;
    float (*get)(const b2Joint*);
    void (*set)(b2Joint*, float);
    std::string (*refusal)(const b2Joint*, float);
};

// The rows of this joint's kind, in the inspector's order.
std::vector<const JointSwitch*> jointSwitches(const b2Joint* joint);
std::vector<const JointValue*> jointValues(const b2Joint* joint);

// Changes nothing and says why in `error` when the value is refused.
bool setJointValue(b2Joint* joint, const JointValue& row, float value, std::string& error);

// What the rows of a joint's kind hold, in their order.
struct JointValues
{
    std::vector<bool> switches;
    std::vector<float> values;
    bool operator==(const JointValues& other) const;
    bool operator!=(const JointValues& other) const { return !(*this == other); }
};
JointValues jointValuesOf(const b2Joint* joint);
// Sets the rows to these values through their setters, each only once its check takes it (a
// lower limit may wait for its upper one); false when the joint does not then hold them all.
bool setJointValues(b2Joint* joint, const JointValues& values);
