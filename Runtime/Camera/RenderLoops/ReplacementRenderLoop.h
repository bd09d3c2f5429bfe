// Drawing visible renderers with a replacement shader: each material slot picks the replacement
// subshader whose tag value matches its own shader's (any subshader 0 without a tag), and draws
// every pass of it.
#pragma once

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"

class Shader;
struct VisibleNode;

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const KorvaStr& tag);
