// Registration of the internal calls of the physics script classes.
#pragma once

// Registers the one table of physics internal calls, grouped by class; called once by the
// physics module's internal-call hook before any script runs.
void ExportNewDynamics();
