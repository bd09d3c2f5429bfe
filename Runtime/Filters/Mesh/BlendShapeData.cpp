// Emptying and exchanging the blend shapes of a mesh.
#include "Runtime/Filters/Mesh/BlendShapeData.h"

void BlendShapeData::swap(BlendShapeData& other)
{
    vertices.swap(other.vertices);
    shapes.swap(other.shapes);
    channels.swap(other.channels);
    fullWeights.swap(other.fullWeights);
}

void ClearBlendShapes(BlendShapeData& data)
{
    data.vertices.clear_dealloc();
    data.shapes.clear_dealloc();
    data.channels.clear();
    data.channels.shrink_to_fit();
    data.fullWeights.clear_dealloc();
}
