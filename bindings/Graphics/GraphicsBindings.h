// Registration of the graphics family's internal calls, the GL family's among them.
#pragma once

void ExportGraphics();
