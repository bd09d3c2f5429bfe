// The script object of a 2D contact pair, which the 2D collision messages hand to scripts.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct Collision2D;

// A new KorvaEngine.Collision2D as the receiver of the record sees it now (its swapped flag): the
// other party's rigid body and collider, the receiver's velocity relative to the other party, and
// the contact points with the normal pointing from the other party toward the receiver. Null
// without the script classes.
ScriptingObjectPtr Collision2DToScripting(const Collision2D& collision);
