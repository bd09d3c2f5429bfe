// Packing: the procedural materials waiting to be linked are pushed into one kit linker run,
// each texture gets an output of its own channel layout and format, and the linked data becomes
// one kit handle shared through a reference-counted kit data record. A material that fails a
// step is marked broken; the others go on.
#include "Runtime/Graphics/ProceduralLinker.h"

#include <cstring>

#include "External/ProceduralTextureKit/ProceduralTextureKit.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Collisions are resolved against the material whose package is being pushed.
void ProceduralHandleUIDConflict(SubstanceLinkerHandle*, SubstanceLinkerUIDCollisionType type, unsigned int previousUid, unsigned int newUid)
{
    // The callback's arguments name no material, so PackSubstances publishes the one it is pushing
    // in this static. Outside the packing loop it is null and a collision changes nothing.
    ProceduralMaterial* material = ProceduralMaterial::m_PackedSubstance;
    if (material == nullptr)
        return;
    if (type == Substance_Linker_UIDCollision_Output)
    {
        // The search goes by the base UID, which packing leaves alone; only the shuffled UID takes
        // the new number. If output 10 is renumbered to 210, the texture keeps base 10 and
        // ProceduralShuffleOutputs then reads its source as 210.
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr && texture->GetSubstanceBaseUID() == previousUid)
            {
                texture->SetSubstanceShuffledUID(newUid);
                return;
            }
    }
    else if (type == Substance_Linker_UIDCollision_Input)
    {
        // Inputs keep the package's number in internalIdentifier and the number valid in this run
        // in linkedIdentifier. The latter is what PackSubstances looks up once the linked handle
        // exists.
        for (SubstanceInput& input : material->GetSubstanceInputs())
            if (input.internalIdentifier == previousUid)
            {
                input.linkedIdentifier = newUid;
                return;
            }
    }
}

// Each texture gets an output with the channel layout and format it is uploaded in.
bool ProceduralShuffleOutputs(SubstanceLinkerHandle* linker, const std::vector<ProceduralTexture*>& textures, std::vector<SubstanceInput>& inputs)
{
    // Needs the package already pushed and collisions already settled, because the shuffled UIDs
    // read here must be the ones the linker knows. Null slots, left by destroyed textures, are
    // skipped.
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            continue;
        // Read before the created output's UID overwrites it below; the pre-shuffle UID keeps this
        // number on the texture.
        const uint32_t source = texture->GetSubstanceShuffledUID();
        texture->SetPreShuffleUID(source);
        // Entries red, green, blue, alpha; written in destination order below.
        SubstanceLinkerShuffle_::Channel entries[4];
        // Stays 0 in the default case, so the level pairs of 0 and 0 written there have no effect.
        uint32_t useLevels = 0;
        ProceduralTexture* alphaTexture = nullptr;
        switch (texture->GetUsageMode())
        {
            // The channels keep their places. Only green has its level pair reversed, from 1 down
            // to 0.
            case 4:
                useLevels = 1;
                entries[0] = { source, 0, 0.0f, 1.0f };
                entries[1] = { source, 1, 1.0f, 0.0f };
                entries[2] = { source, 2, 0.0f, 1.0f };
                entries[3] = { source, 3, 0.0f, 1.0f };
                break;
            // Red, green and blue all read source channel 1 with the level pair reversed, and
            // alpha reads source channel 0 unreversed. As in the case above, the alpha source is
            // not consulted.
            case 3:
                useLevels = 1;
                entries[0] = entries[1] = entries[2] = { source, 1, 1.0f, 0.0f };
                entries[3] = { source, 0, 0.0f, 1.0f };
                break;
            default:
                for (uint32_t c = 0; c < 4; ++c)
                    entries[c] = { source, c, 0.0f, 0.0f };
                // This type fills alpha from its own channel 0. An alpha source found below
                // replaces the entry again.
                if (texture->GetSubstanceType() == 5)
                    entries[3].channelIndex = 0;
                // Zero means no alpha source. Otherwise the first texture of this material with
                // the wanted type supplies its channel 0 as alpha; if there is none, the entry set
                // above stays.
                if (texture->GetAlphaSource() != 0)
                    for (ProceduralTexture* other : textures)
                        if (other != nullptr && other->GetSubstanceType() == texture->GetAlphaSource())
                        {
                            alphaTexture = other;
                            entries[3] = { other->GetSubstanceShuffledUID(), 0, 0.0f, 0.0f };
                            break;
                        }
                break;
        }
        SubstanceLinkerShuffle_ shuffle = {};
        // ARGB32 puts alpha first, so each entry moves one place on: red goes from 0 to 1, blue
        // from 2 to 3, and alpha from 3 to (3 + 1) % 4 = 0. Other formats keep the order red,
        // green, blue, alpha.
        const bool alphaFirst = texture->GetSubstanceFormat() == kTexFormatARGB32;
        for (int c = 0; c < 4; ++c)
            shuffle.channels[alphaFirst ? (c + 1) % 4 : c] = entries[c];
        shuffle.useLevels = useLevels;
        unsigned int format = 0;
        switch (texture->GetSubstanceFormat())
        {
            case kTexFormatDXT5: format = Substance_PF_DXT5; break;
            case kTexFormatPVRTC_RGBA4: format = Substance_PF_PVRTC4; break;
            case kTexFormatETC_RGB4: format = Substance_PF_ETC1; break;
            // Formats without a compressed counterpart in this list, ARGB32 among them, are
            // produced as RGBA; the channel order above makes the difference.
            default: format = Substance_PF_RGBA; break;
        }
        unsigned int created = 0;
        // On a refusal the textures before this one already carry the UIDs of their created
        // outputs. The caller marks the whole material broken, so the half-done state is not
        // linked.
        if (substanceLinkerHandleCreateOutput(linker, &created, format, 0, 2, &shuffle) != 0)
            return false;
        // From here on the shuffled UID names the created output and no longer the package's own.
        texture->SetSubstanceShuffledUID(created);
        // Inputs that change the alpha texture now change this one too.
        if (alphaTexture != nullptr)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(alphaTexture->GetSubstanceBaseUID()) != 0)
                    input.alteredTexturesUID.insert(texture->GetSubstanceBaseUID());
    }
    return true;
}

namespace
{
// Inputs stored without their package UID learn it from the package linked alone.
bool LearnInputIdentifiers(ProceduralMaterial& material, SubstanceArchive& package)
{
    // A linker context of its own keeps this trial link out of the current run. It has no
    // collision callback, so it cannot renumber the material being packed.
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    const void* linkedBytes = nullptr;
    size_t linkedSize = 0;
    // The chain stops at the first failing call, and the null checks at the end release only what
    // was made.
    const bool linked = substanceLinkerContextInit(&context, kSubstanceLinkerVersion, ProceduralMaterial::GetSubstanceEngineID()) == 0
        && substanceLinkerHandleInit(&linker, context) == 0
        && substanceLinkerHandlePushAssemblyMemory(linker, package.GetBufferData(), (size_t)package.GetBufferSize()) == 0
        && substanceLinkerHandleLink(linker, &linkedBytes, &linkedSize) == 0;
    if (linked)
    {
        SubstanceHandle* handle = nullptr;
        if (substanceHandleInit(&handle, GetSubstanceSystem().GetKitContext(), linkedBytes, linkedSize, nullptr) == 0)
        {
            // Relies on internalIndex holding the input's position in this package linked alone.
            // PackSubstances later replaces it with the position in the combined handle.
            for (SubstanceInput& input : material.GetSubstanceInputs())
            {
                SubstanceInputDesc_ desc;
                if (substanceHandleGetInputDesc(handle, input.internalIndex, &desc) == 0)
                    input.internalIdentifier = desc.inputId;
            }
            // The handle was initialized on bytes that the linker produced, so it is released
            // before the linker.
            substanceHandleRelease(handle);
        }
    }
    if (linker != nullptr)
        substanceLinkerHandleRelease(linker);
    if (context != nullptr)
        substanceLinkerContextRelease(context);
    return linked;
}

// For failures of a step that the whole run shares, where no single material can be blamed.
void MarkBroken(std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->EnableFlag(ProceduralMaterial::kFlagBroken);
}

// The input's position in the engine handle, found by its linked identifier; -1 when absent.
uint32_t FindInputIndex(SubstanceHandle* handle, uint32_t linkedIdentifier)
{
    SubstanceInputDesc_ desc;
    // The kit's refusal of an index marks the end of the inputs, so no count is needed.
    for (unsigned int index = 0; substanceHandleGetInputDesc(handle, index, &desc) == 0; ++index)
        if (desc.inputId == linkedIdentifier)
            return index;
    return 0xFFFFFFFFu;
}
}

// Works in stages: push each material's package and create its outputs, select outputs, link once,
// build one kit handle, then resolve every input in that handle. Up to the selection a failure
// costs one material, apart from setup and clearing; linking and building the handle concern all
// that are left. Success shows as kit data on the material, failure as its broken flag.
void ProceduralMaterial::PackSubstances(std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    // Held until return. The current material's static and the push records on the packages are
    // shared between runs, and two runs at once would mix them up.
    Mutex::AutoLock packing(s_PackingMutex);
    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    if (substanceLinkerContextInit(&linkerContext, kSubstanceLinkerVersion, GetSubstanceEngineID()) != 0
        || substanceLinkerContextSetCallback(linkerContext, kSubstanceLinkerCallbackUIDCollision, (void*)&ProceduralHandleUIDConflict) != 0
        || substanceLinkerHandleInit(&linker, linkerContext) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        MarkBroken(materials);
        // The linker handle is the last thing created in the condition, so on this path there is
        // at most a context to release.
        if (linkerContext != nullptr)
            substanceLinkerContextRelease(linkerContext);
        return;
    }

    std::vector<ProceduralMaterial*> packed;
    for (ProceduralMaterial* material : materials)
    {
        SubstanceArchive* package = material->GetSubstancePackage();
        // Skipped without a message; a material that merely lacks a package is not marked broken
        // here.
        if (material->IsFlagEnabled(kFlagBroken) || package == nullptr)
            continue;
        // Must be set before the push, since collisions are reported during it.
        m_PackedSubstance = material;
        // Undoes the UIDs left by an earlier packing, in which the shuffled UID ended as that of a
        // created output.
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr)
                texture->SetSubstanceShuffledUID(texture->GetSubstanceBaseUID());
        std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
        // The first input speaks for all: an identifier of 0 there means none were stored. This
        // has to come before the copy below, which would otherwise hand out zeros.
        if (!inputs.empty() && inputs[0].internalIdentifier == 0 && !LearnInputIdentifiers(*material, *package))
        {
            ErrorStringObject("Failed to initialize substance linker", material);
            material->EnableFlag(kFlagBroken);
            continue;
        }
        // Done before the push, because the collision callback writes into the same field. Copying
        // afterwards would wipe out the new numbers.
        for (SubstanceInput& input : inputs)
            input.linkedIdentifier = input.internalIdentifier;
        // Materials of other prototypes share the package pushed in this run; a second
        // material of one prototype needs an instance of its own.
        const bool shared = package->m_IsPushed && package->m_PushedPrototypeNames.count(material->GetPrototypeName()) == 0;
        // With prototypes a and b of one package, b uses the push made for a. With a twice, the
        // second is pushed again, its UIDs collide with the first's, and the callback renumbers
        // them for this material.
        if (!shared)
        {
            if (substanceLinkerHandlePushAssemblyMemory(linker, package->GetBufferData(), (size_t)package->GetBufferSize()) != 0)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", material);
                material->EnableFlag(kFlagBroken);
                continue;
            }
            package->m_IsPushed = true;
        }
        package->m_PushedPrototypeNames.insert(material->GetPrototypeName());
        // Comes after the names are recorded: if it fails, the package itself remains pushed and
        // materials of its other prototypes can still use it.
        if (!ProceduralShuffleOutputs(linker, material->GetTextures(), inputs))
        {
            ErrorStringObject("Failed to pack substance (ShuffleOutputs)", material);
            material->EnableFlag(kFlagBroken);
            continue;
        }
        if (material->IsFlagEnabled(kFlagConstSizeAndSeed))
        {
            // Only these two inputs are fixed at link time. They are addressed by linked
            // identifier, as a collision may have renumbered them.
            for (const SubstanceInput& input : material->GetSubstanceInputs())
            {
                if (input.name != "$outputsize" && input.name != "$randomseed")
                    continue;
                const int32_t value[4] = { (int32_t)input.value.scalar[0], (int32_t)input.value.scalar[1], (int32_t)input.value.scalar[2], (int32_t)input.value.scalar[3] };
                if (substanceLinkerConstifyInput(linker, input.linkedIdentifier, value) != 0)
                    break;
            }
        }
        packed.push_back(material);
    }
    m_PackedSubstance = nullptr;

    // Walks all the materials and not just the packed ones, because one that failed after its push
    // has also marked its package. A mark left behind would make the next run skip a push its new
    // linker needs.
    auto endRun = [&]() {
        for (ProceduralMaterial* material : materials)
            if (SubstanceArchive* package = material->GetSubstancePackage())
            {
                package->m_IsPushed = false;
                package->m_PushedPrototypeNames.clear();
            }
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(linkerContext);
    };

    // Starts from an empty selection, so that each output wanted has to be asked for.
    if (!packed.empty() && substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectClear, 0) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        MarkBroken(packed);
        packed.clear();
    }
    // Running backwards keeps erase from shifting entries still to be visited. With materials 0, 1
    // and 2, dropping 1 moves 2 into its place, but 2 is already done and 0 comes next.
    for (size_t i = packed.size(); i-- > 0;)
    {
        for (ProceduralTexture* texture : packed[i]->GetTextures())
        {
            if (texture == nullptr || substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectOne, texture->GetPreShuffleUID()) == 0)
                continue;
            ErrorStringObject("Failed to pack substance (Substance_Linker_Select_Select)", packed[i]);
            packed[i]->EnableFlag(kFlagBroken);
            packed.erase(packed.begin() + i);
            break;
        }
    }
    // Each dropped material has been reported and marked by now, so only the linker and push
    // records need ending.
    if (packed.empty())
    {
        endRun();
        return;
    }

    // A single material whose linked data stays in its package reuses the package's block.
    SubstanceArchive* ownerPackage = packed.size() == 1 && packed[0]->IsFlagEnabled(kFlagLinkedDataNotOwned) ? packed[0]->GetSubstancePackage() : nullptr;
    const uint8_t* linkedData = nullptr;
    size_t linkedSize = 0;
    if (ownerPackage != nullptr && ownerPackage->IsCloneDataAvailable(packed[0]->GetPrototypeName()))
        linkedData = ownerPackage->GetLinkedBinaryData(packed[0]->GetPrototypeName());
    else
    {
        // These bytes come from the linker, which endRun releases. What outlives the run is kept
        // by the package or copied below.
        const void* linkedBytes = nullptr;
        if (substanceLinkerHandleLink(linker, &linkedBytes, &linkedSize) != 0)
        {
            ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", packed.front());
            MarkBroken(packed);
            endRun();
            return;
        }
        if (ownerPackage != nullptr)
        {
            // Stored under the prototype name, so a later single packing of the same prototype can
            // take the branch above without linking. A failed save is only a warning: linkedData
            // stays null and the private copy is made instead.
            if (ownerPackage->SaveLinkedBinaryData(packed[0]->GetPrototypeName(), static_cast<const uint8_t*>(linkedBytes), (int)linkedSize))
                linkedData = ownerPackage->GetLinkedBinaryData(packed[0]->GetPrototypeName());
            else
                WarningStringObject(Format("Failed to save SBSBIN data for material %s", packed[0]->GetName()), packed[0]);
        }
        if (linkedData == nullptr)
        {
            uint8_t* ownCopy = static_cast<uint8_t*>(malloc_internal(linkedSize, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            if (ownCopy == nullptr)
            {
                ErrorString("Could not allocate memory for Substance linked data");
                MarkBroken(packed);
                endRun();
                return;
            }
            memcpy(ownCopy, linkedBytes, linkedSize);
            linkedData = ownCopy;
            // The copy is the material's own: it is freed with the kit data.
            ownerPackage = nullptr;
            // Also covers a material that asked for the package's storage but could not be saved
            // there: its flag must match the block it really uses.
            for (ProceduralMaterial* material : packed)
                material->EnableFlag(kFlagLinkedDataNotOwned, false);
        }
    }
    endRun();
    // A null ownerPackage means the block was allocated here. A block held by the package must not
    // be freed, since other materials of the prototype may use it.
    auto freeLinkedData = [&]() {
        if (ownerPackage == nullptr)
            KORVA_FREE(kMemSubstance, const_cast<uint8_t*>(linkedData));
    };

    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, GetSubstanceSystem().GetKitContext(), linkedData, linkedSize, nullptr) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", packed.front());
        MarkBroken(packed);
        freeLinkedData();
        return;
    }
    // Allocated raw and constructed in place below, so that running out of memory can be reported
    // like the other failures.
    void* recordBlock = malloc_internal(sizeof(SubstanceKitData), 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (recordBlock == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkBroken(packed);
        substanceHandleRelease(handle);
        freeLinkedData();
        return;
    }
    SubstanceKitData* kitData = new (recordBlock) SubstanceKitData();
    kitData->linkedData = linkedData;
    kitData->handle = handle;

    for (ProceduralMaterial* material : packed)
    {
        bool found = true;
        for (SubstanceInput& input : material->GetSubstanceInputs())
        {
            // Overwrites the position from any earlier packing. Several packages share this
            // handle, so an input at 0 in its own package may sit elsewhere here.
            input.internalIndex = FindInputIndex(handle, input.linkedIdentifier);
            // An input made constant may no longer appear in the linked data, so its absence is
            // accepted and its index stays 0xFFFFFFFF.
            const bool madeConstant = material->IsFlagEnabled(kFlagConstSizeAndSeed) && (input.name == "$outputsize" || input.name == "$randomseed");
            if (input.internalIndex == 0xFFFFFFFFu && !madeConstant)
                found = false;
        }
        if (!found)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material);
            // Only this material loses out; the others still share the handle.
            material->EnableFlag(kFlagBroken);
            continue;
        }
        // One count per material that takes the record: three packed with one failing its inputs
        // gives 2.
        material->SetKitData(kitData);
        ++kitData->referenceCount;
    }
    // Nobody took the record, so it is undone here: the handle first, as it was initialized on the
    // linked data, then the data and the record.
    if (kitData->referenceCount == 0)
    {
        substanceHandleRelease(handle);
        freeLinkedData();
        KORVA_FREE(kMemSubstance, recordBlock);
    }
}
