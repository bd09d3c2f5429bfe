// The internal calls of KorvaEngine.Gizmos.
#pragma once

void ExportGizmoBindings();
