// The scene of renderers used for culling: it tells renderers that stopped being visible and
// holds the intermediate renderers of one frame.
#pragma once

namespace Korva
{
class Scene
{
public:
    void NotifyInvisible() {}
    void ClearIntermediateRenderers() { m_IntermediateCount = 0; }

private:
    int m_IntermediateCount = 0;
};

Scene& GetScene();
}
