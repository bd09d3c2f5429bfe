// The internal calls of KorvaEngine.GeometryUtility, part of the graphics family's registration.
#pragma once

void AddGeometryUtilityInternalCalls();
