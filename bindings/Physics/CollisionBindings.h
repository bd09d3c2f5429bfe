// The script object of a recorded collision, which the collision messages hand to scripts.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct Collision;

// A new KorvaEngine.Collision describing the other side of the record for the side that receives
// it now (the record's flipped flag): the other body and collider, the other side's velocity
// relative to the receiver, and the contact points with the receiver's collider first and the
// normals pointing towards the receiver. Null without the script classes.
ScriptingObjectPtr ConvertContactToMono(Collision* collision);
