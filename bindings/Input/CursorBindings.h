// The internal call of KorvaEngine.Cursor.
#pragma once

void ExportCursorBindings();
