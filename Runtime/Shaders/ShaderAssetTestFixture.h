// Test support of the Shader asset and the name registry: the recording device of the pass tests,
// fresh object and class registries, a shader name registry in its manager slot, and shaders
// made from test texts, parsed at once or left waiting as after a background load.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassTestFixture.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

// Tears down what the shader module made in a test: the materials (the shared ones among
// them), the shaders (the shared default shader object among them) and the default runtime
// shader. Materials go first: their recordings and sheets belong to the shaders' passes.
inline void DestroyAllShadersForTest()
{
    dynamic_array<Object*, alignof(Object*)> materials(kMemTempAlloc);
    Object::FindObjectsOfType(kMaterialClassID, &materials, false);
    for (Object* material : materials)
        DestroySingleObject(material);
    dynamic_array<Object*, alignof(Object*)> shaders(kMemTempAlloc);
    Object::FindObjectsOfType(kShaderClassID, &shaders, false);
    for (Object* shader : shaders)
        DestroySingleObject(shader);
    Shader::UnloadDefaultTintcraftShader();
}

// A shader made from code, its text not yet given.
inline Shader* MakeShaderObject()
{
    Shader* shader = KORVA_NEW_AS_ROOT_NO_POP(Shader, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    Object::AllocateAndAssignInstanceID(shader);
    pop_allocation_root();
    return shader;
}

// The registries a shader test starts from and the shaders it makes; a fixture calls Start in
// its set-up, after its device is made, and Finish in its tear-down.
class ShaderAssetWorld
{
public:
    void Start()
    {
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        InitPathNamePersistentManager();
        Tintcraft::InitTintcraft();
        m_SavedLOD = Tintcraft::g_GlobalMaximumShaderLOD;
        registry = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, registry);
    }

    void Finish()
    {
        DestroyAllShadersForTest();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(registry);
        registry = nullptr;
        Tintcraft::g_GlobalMaximumShaderLOD = m_SavedLOD;
        CleanupPersistentManager();
    }

    // Parsed now and registered under its declared name.
    Shader* NewShader(const std::string& text)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(text.c_str()));
        registry->AddShader(*shader);
        return shader;
    }

    // Registered under the name; its text waits to be parsed, as after a background load.
    Shader* WaitingShader(const char* name, const std::string& text)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScriptDontDirty(KorvaStr(text.c_str()));
        shader->AwakeFromLoadThreaded();
        registry->AddBuiltinShader(KorvaStr(name), PPtr<Shader>(shader));
        return shader;
    }

    ScriptMapper* registry = nullptr;

private:
    int m_SavedLOD = 0;
};

class ShaderAssetFixture : public ShaderPassFixture, protected ShaderAssetWorld
{
protected:
    void SetUp() override
    {
        ShaderPassFixture::SetUp();
        Start();
    }

    void TearDown() override
    {
        Finish();
        ShaderPassFixture::TearDown();
    }
};
