// The shaders that the names in a shader's text (Fallback, UsePass, Dependency) resolved to: a
// Shader asset stores the list, and the runtime build either searches it or fills it. Code that
// makes or walks a list includes Runtime/BaseClasses/PPtr.h.
#pragma once

#include <vector>

#include "Runtime/Containers/stl_allocator.h"

class Shader;
template<class T>
class PPtr;

typedef std::vector<PPtr<Shader>, stl_allocator<PPtr<Shader>, kMemShaderId> > ShaderDependencyList;
