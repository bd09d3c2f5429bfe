// The internal calls of KorvaEngine.PlayerPrefs.
#pragma once

void ExportPlayerPrefsBindings();
