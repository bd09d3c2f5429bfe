#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/KorvaPropertySheet.h"
#include "Runtime/Shaders/Shader.h"

// A material as it is stored, written as a value so that its properties can be given without a
// graphics device: the material's setters store only what the shader's runtime sheet declares.
struct StoredMaterial
{
    KorvaStr m_Name;
    PPtr<Shader> m_Shader;
    std::vector<KorvaStr> m_ShaderKeywords;
    int32_t m_CustomRenderQueue = -1;
    KorvaPropertySheet m_SavedProperties;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
        transfer.SetVersion(3);
        TRANSFER(m_Shader);
        TRANSFER(m_ShaderKeywords);
        TRANSFER(m_CustomRenderQueue);
        TRANSFER(m_SavedProperties);
    }
};
