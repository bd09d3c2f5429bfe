// The player-loop callback table, all slots empty at static initialisation.
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

constinit PlayerLookCallbacks gPlayerLoopCallbacks;
