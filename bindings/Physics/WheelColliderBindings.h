// The wheel's ground contact as scripts lay it out: the engine's fifteen floats, then the touched
// collider's script object.
#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct MonoWheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    ScriptingObjectPtr collider;
};
