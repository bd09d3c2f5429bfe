// Cursors: the current cursor, restored each frame, and the software cursor drawn last.
#pragma once

namespace Cursors
{
void ResetCursor();
void RenderSoftwareCursor();
void CleanupCursors();
}
