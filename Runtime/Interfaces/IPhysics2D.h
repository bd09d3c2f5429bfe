// IPhysics2D: what the core asks of the 2D physics module, installed by the 2D physics
// settings' class initialize.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct Physics2DStats;
struct Collision2D;

class IPhysics2D
{
public:
    virtual void FixedUpdate() = 0;
    virtual void DynamicUpdate() = 0;
    virtual void ResetInterpolations() = 0;
    virtual void GetProfilerStats(Physics2DStats& stats) = 0;
    // The script collision object for a 2D contact.
    virtual ScriptingObjectPtr ConvertCollision2DToScripting(Collision2D* collision) = 0;
};

IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* physics);
