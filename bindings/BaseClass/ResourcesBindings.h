// The internal calls of KorvaEngine.Resources, registered by the base-class family.
#pragma once

void RegisterResourcesICalls();
