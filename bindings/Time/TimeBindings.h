// Registration of the game-time family's internal calls.
#pragma once

void ExportKorvaEngineTime();
