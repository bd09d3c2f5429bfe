// Tintcraft::Program: the program of one shader stage of a pass, holding a compiled variant
// (SubProgram) per shader keyword set. At draw time the variant that best matches the global
// keyword set is chosen, once per keyword change.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Shaders/ShaderKeywords.h"

class ChannelAssigns;
class ShaderErrors;
struct PropertyNamesSet;

namespace Tintcraft
{
class ParserProgram;
class PropertySheet;
class SubProgram;

class Program
{
public:
    // Room for `capacity` variants; the creator holds the first reference.
    explicit Program(int capacity);
    virtual ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // One variant per keyword set of the parsed subprograms, in order of first appearance: a
    // set's supported variants when it has any, else its unsupported ones (which make the
    // program unsupported). The caller holds the one reference.
    static Program* CreateFromParsedProgram(const ParserProgram& parsed, ShaderErrors& errors, PropertyNamesSet* names);

    void Retain() { m_RefCount.fetch_add(1); }
    // The last reference deletes the program (allocated under kMemShader).
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    // Takes ownership; a variant the device cannot run is deleted and makes the program
    // unsupported. Past the capacity the variant is refused the same way.
    void AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords);
    bool IsSupported() const { return m_HasSubPrograms && !m_HasUnsupported; }
    // The variant for g_ShaderKeywords: one point per wanted keyword that is on, minus 16 per
    // wanted keyword that is off; the first of equal scores. Null only without variants.
    SubProgram* GetMatchingSubProgram();
    void ComputeSupportsShadows();
    // The vertex components every variant reads, after refreshing the shadow flag.
    uint32_t ComputeMeshComponentsAndShadows();
    void CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* sheet) const;
    bool GetSupportsShadows() const { return m_SupportsShadows; }

    int GetSubProgramCount() const { return m_Count; }
    SubProgram* GetSubProgram(int index) const { return m_SubPrograms[index]; }
    ShaderKeywordSet GetKeywordSet(int index) const { return m_KeywordSets[index]; }

private:
    std::atomic<int32_t> m_RefCount;
    SubProgram** m_SubPrograms;
    ShaderKeywordSet* m_KeywordSets;
    int m_Capacity;
    int m_Count = 0;
    ShaderKeywordSet m_CachedKeywords;
    int m_CachedIndex = -1;
    bool m_HasSubPrograms = false;
    bool m_HasUnsupported = false;
    bool m_SupportsShadows = false;
};
}
