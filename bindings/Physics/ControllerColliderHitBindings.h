// The script object of a shape that a character controller's move touched, which
// "OnControllerColliderHit" hands to scripts.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class CharacterController;
struct RecordedControllerColliderHit;

// A new KorvaEngine.ControllerColliderHit: the controller, the touched collider (null for a shape
// without one), the point, normal, move direction and move length, and a push flag that is 0.
// Null without the script classes.
ScriptingObjectPtr CreateControllerColliderHit(CharacterController& controller, const RecordedControllerColliderHit& hit);
