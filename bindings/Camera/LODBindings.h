// Registration of the internal calls of KorvaEngine.LODGroup.
#pragma once

void ExportLODBindings();
