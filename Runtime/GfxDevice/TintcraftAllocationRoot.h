// The shader library's allocation root: while one is set, the library's own tables (interned
// names and tags) are charged to it by the memory profiler. The Shader asset creates it when
// the library starts; until then allocations go to whatever root is current.
#pragma once

namespace Tintcraft
{
extern void* gTintcraftContainer;

// Makes gTintcraftContainer the current allocation root for the scope, when it exists.
class TintcraftAllocationScope
{
public:
    TintcraftAllocationScope();
    ~TintcraftAllocationScope();
    TintcraftAllocationScope(const TintcraftAllocationScope&) = delete;
    TintcraftAllocationScope& operator=(const TintcraftAllocationScope&) = delete;

private:
    bool m_Pushed;
};
}
