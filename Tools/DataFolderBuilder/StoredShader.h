// A shader as a game's data file stores it, written as a value so that its resolved
// dependencies can be given: a shader naming another one (a terrain's add pass, a fallback)
// finds it among these once built.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/Shader.h"

struct StoredShader
{
    KorvaStr m_Name;
    KorvaStr m_Script;
    KorvaStr m_PathName;
    std::vector<PPtr<Shader> > m_Dependencies;
    bool m_ShaderIsBaked = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
        TRANSFER(m_Script);
        TRANSFER(m_PathName);
        TRANSFER(m_Dependencies);
        TRANSFER(m_ShaderIsBaked);
        transfer.Align();
    }
};
