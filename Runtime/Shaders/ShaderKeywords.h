// Shader keywords: named switches that select a compiled variant of a shader program. Names
// are interned into numbers 0 to 63 by one process-wide table (the light, shadow and lightmap
// keywords always own 0 to 18), and a ShaderKeywordSet is a 64-bit mask of such numbers.
#pragma once

#include <cstdint>

#include "Runtime/Containers/KorvaString.h"

enum { kMaxShaderKeywords = 64 };

typedef int ShaderKeyword;

class ShaderKeywordSet
{
public:
    // Numbers of 64 and above (keywords that did not fit) leave the set unchanged.
    void Enable(ShaderKeyword keyword) { if (IsInRange(keyword)) m_Mask |= Bit(keyword); }
    void Disable(ShaderKeyword keyword) { if (IsInRange(keyword)) m_Mask &= ~Bit(keyword); }
    bool IsEnabled(ShaderKeyword keyword) const { return IsInRange(keyword) && (m_Mask & Bit(keyword)) != 0; }
    void Reset() { m_Mask = 0; }
    uint64_t GetMask() const { return m_Mask; }
    void SetMask(uint64_t mask) { m_Mask = mask; }

    bool operator==(const ShaderKeywordSet& other) const { return m_Mask == other.m_Mask; }
    bool operator!=(const ShaderKeywordSet& other) const { return m_Mask != other.m_Mask; }

private:
    static bool IsInRange(ShaderKeyword keyword) { return keyword >= 0 && keyword < kMaxShaderKeywords; }
    static uint64_t Bit(ShaderKeyword keyword) { return (uint64_t)1 << keyword; }

    uint64_t m_Mask = 0;
};

// Order of the variants of a program: by the mask as an unsigned number.
struct CompareKeywordSets
{
    bool operator()(const ShaderKeywordSet& a, const ShaderKeywordSet& b) const { return a.GetMask() < b.GetMask(); }
};

// The keywords switched on by the engine and by scripts; materials add theirs per pass.
extern ShaderKeywordSet g_ShaderKeywords;

namespace keywords
{
// The name's number, entered first if new; 64 (logged once) when the table is full.
ShaderKeyword Create(const KorvaStr& name);
ShaderKeyword Create(const char* name);
void Initialize();
void Cleanup();
}
