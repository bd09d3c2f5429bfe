// ProceduralMaterial: the engine class with class ID 185, derived from Material: a material whose
// textures the procedural texture kit generates from a package graph, with the graph's inputs,
// the procedural textures it owns and the settings that decide when it is generated.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Graphics/SubstanceInput.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Hash128.h"

class ColorRGBAf;
class Image;
class ProceduralTexture;
class SubstanceArchive;
class Vector4f;
struct SubstanceTexture_;
struct SubstanceTextureInput_;

typedef std::map<ProceduralTexture*, SubstanceTexture_> SubstanceResults;

class ProceduralMaterial : public Korva::Material
{
    REGISTER_DERIVED_CLASS(ProceduralMaterial, Korva::Material)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum Flags : uint32_t
    {
        kFlagOldGenerateAtLoad = 0x1,
        kFlagAnimated = 0x4,
        kFlagCloneAwaitingRebuild = 0x8,
        kFlagConstSizeAndSeed = 0x20,
        kFlagGenerateOnRequest = 0x40,
        kFlagLinkedDataNotOwned = 0x80,
        kFlagBroken = 0x800,
        kFlagReadable = 0x1000
    };

    enum LoadingBehavior
    {
        kLoadingDoNothing = 0,
        kLoadingGenerate = 1,
        kLoadingBakeAndKeep = 2,
        kLoadingBakeAndDiscard = 3,
        kLoadingCache = 4
    };

    // Level 0 of an image input's source, copied on the main thread when the source is set, so
    // the worker converts pixels that nothing else changes or frees. Reference-counted: the
    // worker keeps its copy through a generation while the main thread may set another.
    struct SourcePixels
    {
        ::Image* image = nullptr;
        // The extraction failed; whether the source still held its pixel data.
        bool failed = false;
        bool sourceHadPixels = false;
        int sourceInstanceID = 0;
        std::atomic<int> references { 1 };
        void Retain() { references.fetch_add(1); }
        void Release();
    };

    // One image input's run-time state, in input order.
    struct TextureInput
    {
        Texture2D* texture = nullptr;
        ::Image* image = nullptr;
        SubstanceTextureInput_* record = nullptr;
        void* buffer16 = nullptr;
        // Written under m_InputMutex.
        SourcePixels* pixels = nullptr;
    };

    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;

    // A new procedural material from code carrying this one's procedural data and sharing its
    // textures until its first rebuild; the caller copies the material part.
    ProceduralMaterial* Clone();
    // A clone's first rebuild: textures of its own, then linking.
    void RebuildClone();

    // The flags are read by every thread that queues the material while the worker's linking
    // may mark it broken.
    uint32_t GetFlags() const { return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_Flags)).load(); }
    bool IsFlagEnabled(uint32_t flag) const { return (GetFlags() & flag) != 0; }
    void EnableFlag(uint32_t flag, bool enabled = true)
    {
        std::atomic_ref<uint32_t> flags(m_Flags);
        if (enabled)
            flags.fetch_or(flag);
        else
            flags.fetch_and(~flag);
    }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int milliseconds) { m_AnimationUpdateRate = milliseconds; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    const Hash128& GetHash() const { return m_Hash; }
    void SetHash(const Hash128& hash) { m_Hash = hash; }
    int32_t GetLoadStamp() const { return m_LoadStamp; }

    PPtr<SubstanceArchive>& GetSubstancePackageReference() { return m_SubstancePackage; }
    std::vector<PPtr<ProceduralTexture>>& GetTextureReferences() { return m_Textures; }
    std::vector<SubstanceInput>& GetSubstanceInputs() { return m_Inputs; }
    const std::vector<SubstanceInput>& GetSubstanceInputs() const { return m_Inputs; }
    SubstanceArchive* GetSubstancePackage() const { return m_Package; }
    // The package as dependency resolution sets it, for packing a material without textures.
    void SetResolvedPackage(SubstanceArchive* package) { m_Package = package; }
    const std::vector<ProceduralTexture*>& GetTextures() const { return m_PingedTextures; }
    SubstanceKitData* GetKitData() const { return m_KitData.load(); }
    void SetKitData(SubstanceKitData* data) { m_KitData.store(data); }
    SubstanceHandle_* GetSubstanceHandle() const;

    // A resolved texture that is being destroyed is dropped from the generated outputs.
    void ForgetTexture(const ProceduralTexture* texture);

    // Inputs by exact name; the first match wins.
    SubstanceInput* FindSubstanceInput(const std::string& name);
    const SubstanceInput* FindSubstanceInput(const std::string& name) const;
    bool HasSubstanceProperty(const std::string& name) const;
    std::vector<std::string> GetSubstanceProperties() const;
    bool GetSubstanceBoolean(const std::string& name) const;
    float GetSubstanceFloat(const std::string& name) const;
    Vector4f GetSubstanceVector(const std::string& name) const;
    ColorRGBAf GetSubstanceColor(const std::string& name) const;
    // The position of the item matching the value; -1 when none does.
    int GetSubstanceEnum(const std::string& name) const;
    Texture2D* GetSubstanceTexture(const std::string& name) const;
    bool IsSubstancePropertyCached(const std::string& name) const;
    void SetSubstanceBoolean(const std::string& name, bool value);
    void SetSubstanceFloat(const std::string& name, float value);
    void SetSubstanceVector(const std::string& name, const Vector4f& value);
    void SetSubstanceColor(const std::string& name, const ColorRGBAf& value);
    // Queues the value of item `index`; an index out of range does nothing.
    void SetSubstanceEnum(const std::string& name, int index);
    void SetSubstanceTexture(const std::string& name, Texture2D* texture);
    void CacheSubstanceProperty(const std::string& name, bool cached);
    void ClearCache();
    void SetSize(int width, int height);
    // Turns a requested value into the stored one: enumeration items, ranges, integers.
    static void ClampSubstanceInputValues(const SubstanceInput& input, SubstanceValue& value);
    // Stores a value on the thread that applies it: just before a generation on the worker, or
    // at once while the material has no kit handle.
    void Callback_SetSubstanceInput(const std::string& name, SubstanceValue& value);
    // The kit asks for an image input in the wanted shape during a generation.
    void ApplyTextureInput(int inputIndex, const SubstanceTextureInput_& wanted);

    // The text of every input's value (ProceduralPreset.cpp), and applying one: false, with
    // nothing changed, unless the text is a preset of format 1.0; otherwise the values it holds
    // are queued and the textures rebuilt.
    std::string GetPreset() const;
    bool SetPreset(const std::string& preset);

    // The output cache of loading behaviour 4 (ProceduralCache.cpp), on the worker: PreProcess
    // hands what the files hold to the scheduler and is true when nothing needs generating;
    // PostProcess writes the generated outputs the cache did not serve.
    bool PreProcess(std::set<uint32_t>& served);
    void PostProcess(const SubstanceResults& results, const std::set<uint32_t>& served);
    bool ReadCachedTexture(std::string& path, SubstanceResults& results, const std::string& folder, ProceduralTexture& texture);
    bool WriteCachedTexture(std::string& path, const std::string& folder, ProceduralTexture& texture, const SubstanceTexture_& result);
    // The material's folder in the current cache, made when missing; empty without a cache.
    std::string GetCacheFolder() const;
    static std::string GetCacheFilename(const ProceduralTexture& texture);

    // Sleep budget := size, working budget from it; 4 without kit data.
    void SetProceduralMemoryBudget(ProceduralCacheSize size);
    ProceduralCacheSize GetProceduralMemoryBudget() const;
    // Working and sleep budgets of the kit data (4 without kit data).
    ProceduralCacheSize GetProceduralMemoryWorkBudget() const;
    void SetProceduralMemoryWorkBudget(ProceduralCacheSize size);
    ProceduralCacheSize GetProceduralMemorySleepBudget() const;
    void SetProceduralMemorySleepBudget(ProceduralCacheSize size);

    // Resolves package, texture inputs and textures; marks the material broken when one is missing.
    void AwakeDependencies(bool threaded);
    // One generation on the worker; true when the Substance has something to integrate.
    bool ProcessTexturesThreaded(SubstanceResults& results);
    // Drops the material's use of its kit data.
    void Clean();
    void RebuildTextures();
    void RebuildTexturesImmediately();
    void UpdateAnimation(float time);
    bool IsProcessing() const;
    // Every procedural material unloaded from and/or reloaded to the device.
    static void ReloadAll(bool unload, bool load);
    static ProceduralProcessorUsage GetProceduralProcessorUsage();
    static void SetProceduralProcessorUsage(ProceduralProcessorUsage usage);
    static void StopProcessing();
    static bool IsSubstanceSupported() { return true; }
    const std::vector<TextureInput>& GetTextureInputs() const { return m_TextureInputs; }

    // Links the materials together in one run (ProceduralLinker.cpp): each ends with kit data or broken.
    static void PackSubstances(std::vector<ProceduralMaterial*>& materials);
    static TextureFormat GetSubstanceTextureFormat(int outputFormat);
    static int GetSubstanceEngineID() { return 19; }

    // Guards every material's input values.
    static Mutex m_InputMutex;
    // The material whose package is being pushed; read by the kit's collision callback.
    static ProceduralMaterial* m_PackedSubstance;

    // Packing runs share m_PackedSubstance: one at a time.
    static Mutex s_PackingMutex;

private:
    typedef std::set<uint32_t> OutputSet;
    void ApplyInputs(bool& changed, bool hintPass, OutputSet& altered);
    void ApplyOutputs(bool& changed, bool hintPass, OutputSet& altered, const OutputSet& served);
    // Replaces slot `slot`'s pixel copy with level 0 of its source; main thread.
    void CopySourcePixels(TextureInput& textureInput);

    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_Package = nullptr;
    // Set by linking on the worker, read by every thread that queues the material.
    std::atomic<SubstanceKitData*> m_KitData { nullptr };
    std::string m_PrototypeName;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_PingedTextures;
    std::vector<SubstanceInput> m_Inputs;
    Hash128 m_Hash;
    std::vector<TextureInput> m_TextureInputs;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    uint32_t m_Flags = 0;
    int32_t m_LoadingBehavior = kLoadingGenerate;
    int32_t m_LoadStamp = 0;
};

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Records of version 2 and older hold one size for both sides.
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        int32_t maximumSize = m_Width;
        transfer.Transfer(maximumSize, "m_MaximumSize");
        m_Width = m_Height = maximumSize;
    }
    else
    {
        TRANSFER(m_Width);
        TRANSFER(m_Height);
    }
    TRANSFER(m_Textures);
    TRANSFER(m_Flags);
    // Older data kept "generate at load" in bit 0x1; the stored behaviour wins where present.
    if (transfer.IsReading())
    {
        m_LoadingBehavior = (int32_t)(m_Flags & kFlagOldGenerateAtLoad);
        m_Flags &= ~(uint32_t)kFlagOldGenerateAtLoad;
    }
    TRANSFER(m_LoadingBehavior);
    TRANSFER(m_SubstancePackage);
    TRANSFER(m_Inputs);
    TRANSFER(m_PrototypeName);
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    TRANSFER(m_AnimationUpdateRate);
    TRANSFER(m_Hash);
}
