// The start-up hook for floating-point exception trapping.
#pragma once

// Called once by the engine start-up. The player traps nothing: the floating-point environment
// stays as the platform set it up, so NaN and infinity propagate quietly.
void InitFloatExceptions();
