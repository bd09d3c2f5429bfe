// The internal calls of KorvaEngine.StaticBatchingUtility, part of the graphics family's
// registration.
#pragma once

void AddStaticBatchingInternalCalls();
