// Registration of the script random-number family's internal calls, and the one generator
// state they share.
#pragma once

class Rand;

// Seeded from the calendar time when the program starts; stepped only on the main thread.
extern Rand gScriptingRand;

void ExportKorvaEngineRandom();
