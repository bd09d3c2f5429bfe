// Without a window the system cursor is never shown and no software cursor is set.
#include "Runtime/Input/Cursors.h"

void Cursors::ResetCursor()
{
}

void Cursors::RenderSoftwareCursor()
{
}

void Cursors::CleanupCursors()
{
}
