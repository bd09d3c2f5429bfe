// ProceduralMaterial's registration, life cycle and one generation: resolving its package and
// textures, queueing itself with the substance system, the inputs the system applies, and the
// pushes to the kit on the worker.
#include "Runtime/Graphics/ProceduralMaterial.h"

#include <cstring>

#include "External/ProceduralTextureKit/ProceduralTextureKit.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

Mutex ProceduralMaterial::m_InputMutex;
ProceduralMaterial* ProceduralMaterial::m_PackedSubstance = nullptr;

namespace
{
// On the loading thread only an object already in memory is taken; on the main thread it may be
// loaded. A reference that resolves to nothing of the class is cleared.
template<class T>
T* AwakeProceduralObject(PPtr<T>& reference, bool threaded)
{
    const int instanceID = reference.GetInstanceID();
    if (instanceID == 0)
        return nullptr;
    T* object = nullptr;
    if (threaded)
    {
        // Objects read by the same load are not registered until the main thread integrates them.
        Object* found = Object::IDToPointerThreadSafe(instanceID);
        if (found == nullptr && GetPersistentManagerPtr() != nullptr)
            found = GetPersistentManager().GetFromActivationQueue(instanceID);
        object = ClassTestedCast<T>(found);
    }
    else
        object = dynamic_instanceID_cast<T*>(instanceID);
    if (object == nullptr)
        reference = PPtr<T>();
    return object;
}

bool IsFloatInput(int internalType)
{
    return internalType >= 0 && internalType <= 3;
}
}

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        m_LoadStamp = system->GetLoadStamp();
}

ProceduralMaterial::~ProceduralMaterial()
{
    // The running generation is waited for; the worker must not need the creation lock meanwhile.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
    {
        UnlockObjectCreation();
        system->NotifySubstanceDestruction(this);
        LockObjectCreation();
    }
    Clean();
    // Textures that outlive their owner must not point back at it; a texture already gone is
    // known by its reference no longer finding it.
    for (size_t i = 0; i < m_PingedTextures.size() && i < m_Textures.size(); ++i)
        if (m_PingedTextures[i] != nullptr && Object::IDToPointerThreadSafe(m_Textures[i].GetInstanceID()) == m_PingedTextures[i])
            m_PingedTextures[i]->ReleaseOwner(this);
    for (TextureInput& input : m_TextureInputs)
    {
        KORVA_DELETE(input.record, kMemSubstance);
        KORVA_DELETE(input.image, kMemSubstance);
        if (input.buffer16 != nullptr)
            KORVA_FREE(kMemSubstance, input.buffer16);
    }
}

ProceduralMaterial* ProceduralMaterial::Clone() const
{
    // No procedural data is kept yet: the copy is a new procedural material.
    return CreateObjectFromCode<ProceduralMaterial>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
}

TextureFormat ProceduralMaterial::GetSubstanceTextureFormat(int outputFormat)
{
    return outputFormat == 0 ? kTexFormatDXT5 : kTexFormatRGBA32;
}

SubstanceHandle_* ProceduralMaterial::GetSubstanceHandle() const
{
    SubstanceKitData* kitData = m_KitData.load();
    return kitData != nullptr ? kitData->handle : nullptr;
}

void ProceduralMaterial::AwakeDependencies(bool threaded)
{
    if (m_Textures.empty())
    {
        EnableFlag(kFlagBroken);
        return;
    }
    m_Package = AwakeProceduralObject(m_SubstancePackage, threaded);
    if (m_Package == nullptr && m_LoadingBehavior != kLoadingBakeAndDiscard)
    {
        EnableFlag(kFlagBroken);
        return;
    }
    size_t slot = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kProceduralInputImageType)
            continue;
        if (slot == m_TextureInputs.size())
        {
            TextureInput created;
            created.record = KORVA_NEW(SubstanceTextureInput_, kMemSubstance)();
            created.image = KORVA_NEW(Image, kMemSubstance)();
            m_TextureInputs.push_back(created);
        }
        m_TextureInputs[slot++].texture = AwakeProceduralObject(input.value.texture, threaded);
    }
    m_PingedTextures.assign(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = AwakeProceduralObject(m_Textures[i], threaded);
        if (texture == nullptr)
        {
            EnableFlag(kFlagBroken);
            return;
        }
        texture->SetOwner(this);
        m_PingedTextures[i] = texture;
    }
}

void ProceduralMaterial::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    AwakeDependencies(true);
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system != nullptr && m_LoadingBehavior != kLoadingDoNothing && m_LoadingBehavior != kLoadingBakeAndKeep && m_LoadingBehavior != kLoadingBakeAndDiscard)
        system->QueueLoading(this);
}

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The worker's output cache must find the caching service made on the main thread.
    if (m_LoadingBehavior == kLoadingCache)
        GetCachingManager();
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if ((mode & kAwakeLoadedOnLoadingThread) == 0)
    {
        AwakeDependencies(false);
        if (m_LoadingBehavior != kLoadingDoNothing && system != nullptr)
            system->QueueSubstance(this);
    }
    if (system != nullptr)
        system->NotifySubstanceCreation(this);
}

void ProceduralMaterial::ForgetTexture(const ProceduralTexture* texture)
{
    for (ProceduralTexture*& pinged : m_PingedTextures)
        if (pinged == texture)
            pinged = nullptr;
}

SubstanceInput* ProceduralMaterial::FindSubstanceInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

const SubstanceInput* ProceduralMaterial::FindSubstanceInput(const std::string& name) const
{
    return const_cast<ProceduralMaterial*>(this)->FindSubstanceInput(name);
}

float ProceduralMaterial::GetSubstanceFloat(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr ? input->value.scalar[0] : 0.0f;
}

void ProceduralMaterial::SetSubstanceFloat(const std::string& name, float value)
{
    SetSubstanceVector(name, Vector4f(value, 0.0f, 0.0f, 0.0f));
}

void ProceduralMaterial::SetSubstanceVector(const std::string& name, const Vector4f& value)
{
    Mutex::AutoLock lock(m_InputMutex);
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (FindSubstanceInput(name) == nullptr || system == nullptr)
        return;
    SubstanceValue queued;
    queued.scalar[0] = value.x;
    queued.scalar[1] = value.y;
    queued.scalar[2] = value.z;
    queued.scalar[3] = value.w;
    system->QueueInput(this, name, queued);
}

void ProceduralMaterial::Callback_SetSubstanceInput(const std::string& name, SubstanceValue& value)
{
    Mutex::AutoLock lock(m_InputMutex);
    SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return;
    if (input->type == kSubstanceInputTextureType)
        input->value.texture = value.texture;
    else
        for (int c = 0; c < GetSubstanceInputComponentCount(input->internalType); ++c)
            input->value.scalar[c] = value.scalar[c];
    input->flags |= SubstanceInput::kModified;
}

void ProceduralMaterial::ApplyTextureInput(int inputIndex, const SubstanceTextureInput_& wanted)
{
    int slot = 0;
    const SubstanceInput* found = nullptr;
    for (const SubstanceInput& input : m_Inputs)
    {
        if (input.internalIndex == (uint32_t)inputIndex)
        {
            found = &input;
            break;
        }
        slot += input.internalType == kProceduralInputImageType ? 1 : 0;
    }
    if (found == nullptr || slot >= (int)m_TextureInputs.size())
    {
        ErrorStringObject("Failed to push Substance texture input", this);
        return;
    }
    // Only the 8-bit formats are prepared here; the kit asks for RGBA8.
    TextureFormat format;
    switch (wanted.pixelFormat)
    {
        case Substance_PF_RGBA: format = kTexFormatRGBA32; break;
        case Substance_PF_RGB: format = kTexFormatRGB24; break;
        default:
            ErrorStringObject("Failed to push Substance texture input : unsupported format", this);
            return;
    }
    TextureInput& textureInput = m_TextureInputs[slot];
    SubstanceTextureInput_& record = *textureInput.record;
    if (record.level0Width != wanted.level0Width || record.level0Height != wanted.level0Height || record.pixelFormat != wanted.pixelFormat)
    {
        record = wanted;
        record.mTexture.level0Width = (uint16_t)wanted.level0Width;
        record.mTexture.level0Height = (uint16_t)wanted.level0Height;
        record.mTexture.mipmapCount = wanted.mipmapCount;
        record.mTexture.pixelFormat = wanted.pixelFormat;
        record.mTexture.channelsOrder = 0;
        textureInput.image->SetImage((int)wanted.level0Width, (int)wanted.level0Height, format, false);
        record.mTexture.buffer = textureInput.image->GetImageData();
    }
    if (textureInput.texture == nullptr)
    {
        textureInput.image->ClearImage(ColorRGBA32(255, 255, 255, 255));
        return;
    }
    if (!textureInput.texture->ExtractImage(textureInput.image))
    {
        ErrorStringObject("Incorrect ProceduralMaterial input", this);
        textureInput.image->ClearImage(ColorRGBA32(255, 0, 0, 255));
        return;
    }
    textureInput.image->FlipImageY();
}

ProceduralCacheSize ProceduralMaterial::GetProceduralMemoryWorkBudget() const
{
    SubstanceKitData* kitData = m_KitData.load();
    return kitData != nullptr ? kitData->workingBudget : 4;
}

void ProceduralMaterial::SetProceduralMemoryWorkBudget(ProceduralCacheSize size)
{
    if (SubstanceKitData* kitData = m_KitData.load())
        kitData->workingBudget = size;
}

ProceduralCacheSize ProceduralMaterial::GetProceduralMemorySleepBudget() const
{
    SubstanceKitData* kitData = m_KitData.load();
    return kitData != nullptr ? kitData->sleepBudget : 4;
}

void ProceduralMaterial::SetProceduralMemorySleepBudget(ProceduralCacheSize size)
{
    if (SubstanceKitData* kitData = m_KitData.load())
        kitData->sleepBudget = size;
}

void ProceduralMaterial::ApplyInputs(bool& changed)
{
    SubstanceHandle* handle = GetSubstanceHandle();
    size_t slot = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        const bool image = input.internalType == kProceduralInputImageType;
        TextureInput* textureInput = image && slot < m_TextureInputs.size() ? &m_TextureInputs[slot] : nullptr;
        slot += image ? 1 : 0;
        if (IsFlagEnabled(kFlagConstSizeAndSeed) && (input.name == "$outputsize" || input.name == "$randomseed"))
            continue;
        const void* value = nullptr;
        int32_t integers[4];
        if (IsFloatInput(input.internalType))
            value = input.value.scalar;
        else if (GetSubstanceInputComponentCount(input.internalType) > 0)
        {
            for (int c = 0; c < 4; ++c)
                integers[c] = (int32_t)input.value.scalar[c];
            value = integers;
        }
        else if (image)
        {
            if (textureInput == nullptr)
                ErrorStringObject("failed to apply substance input image", this);
            else
                value = textureInput->record;
        }
        else
            ErrorStringObject("unsupported substance input type", this);
        if (value != nullptr && substanceHandlePushSetInput(handle, 0, input.internalIndex, (unsigned int)input.internalType, value, nullptr) != 0)
            ErrorStringObject("Failed to apply substance input", this);
        input.flags &= ~(uint32_t)(SubstanceInput::kModified | SubstanceInput::kMustPush);
        changed = true;
    }
}

void ProceduralMaterial::ApplyOutputs(bool& changed, const std::set<uint32_t>& served)
{
    SubstanceSystem& system = GetSubstanceSystem();
    std::map<uint32_t, ProceduralTexture*>& outputMap = system.GetOutputMap();
    outputMap.clear();
    std::vector<unsigned int> pushed;
    for (ProceduralTexture* texture : m_PingedTextures)
    {
        if (texture == nullptr || served.count(texture->GetSubstanceBaseUID()) != 0)
            continue;
        outputMap[texture->GetSubstanceShuffledUID()] = texture;
        pushed.push_back(texture->GetSubstanceShuffledUID());
    }
    if (pushed.empty())
    {
        changed = false;
        return;
    }
    if (substanceHandlePushOutputs(GetSubstanceHandle(), kSubstancePushOutputs, pushed.data(), (unsigned int)pushed.size(), nullptr) != 0)
        ErrorStringObject("Failed to apply substance texture outputs", this);
    changed = true;
}

bool ProceduralMaterial::ProcessTexturesThreaded(SubstanceResults& results)
{
    if (IsFlagEnabled(kFlagBroken))
        return true;
    SubstanceHandle* handle = GetSubstanceHandle();
    if (handle == nullptr)
        return false;
    GetSubstanceSystem().UpdateMemoryBudget();
    std::set<uint32_t> served;
    if (PreProcess(served))
        return true;
    bool changed = false;
    ApplyInputs(changed);
    ApplyOutputs(changed, served);
    if (!changed)
    {
        substanceHandleFlush(handle);
        return false;
    }
    if (substanceHandleStart(handle, 0) != 0)
        ErrorStringObject("Failed to start substance computation", this);
    substanceHandleFlush(handle);
    PostProcess(results, served);
    return true;
}

void ProceduralMaterial::Clean()
{
    if (SubstanceKitData* kitData = m_KitData.exchange(nullptr))
    {
        if (kitData->referenceCount <= 1)
        {
            substanceHandleRelease(kitData->handle);
            if (!IsFlagEnabled(kFlagLinkedDataNotOwned) && kitData->linkedData != nullptr)
                KORVA_FREE(kMemSubstance, const_cast<uint8_t*>(kitData->linkedData));
            KORVA_FREE(kMemSubstance, kitData);
        }
        else
            --kitData->referenceCount;
    }
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kMustPush;
}

void ProceduralMaterial::RebuildTextures()
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr || (IsWorldPlaying() && m_LoadingBehavior == kLoadingBakeAndDiscard))
        return;
    system->QueueSubstance(this);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    if (m_LastAnimationTime <= time && time <= m_LastAnimationTime + m_AnimationUpdateRate / 1000.0f)
        return;
    m_LastAnimationTime = time;
    SetSubstanceVector("$time", Vector4f(time, 0.0f, 0.0f, 0.0f));
    RebuildTextures();
}

IMPLEMENT_CLASS(ProceduralMaterial)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

IMPLEMENT_REGISTER_CLASS(ProceduralMaterial, nullptr, nullptr, nullptr)
