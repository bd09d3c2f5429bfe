// The internal calls of KorvaEngine.Caching (the download cache) and of
// KorvaEngine.KorvaLogWriter (script console output into the player log), which ExportUtils
// registers with the download family.
#pragma once

void RegisterCachingBindings();
