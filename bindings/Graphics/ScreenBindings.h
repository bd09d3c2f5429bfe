// The internal calls of KorvaEngine.Screen, part of the graphics family's registration.
#pragma once

void AddScreenInternalCalls();
