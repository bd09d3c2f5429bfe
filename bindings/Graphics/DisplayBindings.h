// The internal calls of KorvaEngine.Display.
#pragma once

void ExportKorvaEngineDisplay();
