// Registration of the graphics family's internal calls.
#pragma once

void ExportGraphics();
