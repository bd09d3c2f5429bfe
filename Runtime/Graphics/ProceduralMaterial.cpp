// ProceduralMaterial's registration, life cycle and one generation: resolving its package and
// textures, queueing itself with the substance system, the inputs the system applies, and the
// pushes to the kit on the worker.
#include "Runtime/Graphics/ProceduralMaterial.h"

#include <cmath>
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

// Setters leave m_Inputs alone and hand new values to the SubstanceSystem, which brings them back
// through Callback_SetSubstanceInput to be clamped, stored and flagged. ProcessTexturesThreaded
// then sends the flagged inputs and the outputs they affect to the kit, once for real and once as
// hints, and starts the computation. AwakeDependencies has to run before that, because it fills
// m_TextureInputs and m_PingedTextures, which the pushes walk. Clean drops the kit handle and
// flags the inputs again, so that a new handle receives the full state. m_InputMutex guards the
// inputs and the copied source pixels; several methods call others that lock it again, so it must
// be recursive.
Mutex ProceduralMaterial::m_InputMutex;
Mutex ProceduralMaterial::s_PackingMutex;
ProceduralMaterial* ProceduralMaterial::m_PackedSubstance = nullptr;

namespace
{
// On the loading thread only an object already in memory is taken; on the main thread it may be
// loaded. A reference that resolves to nothing of the class is cleared.
template<class T>
T* AwakeProceduralObject(PPtr<T>& reference, bool threaded)
{
    // Zero is the ID of an empty reference: there is nothing to look up and nothing to clear.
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
    // An object of another class counts as missing too. Once the reference is reset, later calls
    // leave at the zero ID instead of repeating the lookup.
    if (object == nullptr)
        reference = PPtr<T>();
    return object;
}

// Tells which of two encodings an input uses. Types 0 to 3 are clamped and pushed as floats; other
// types that have components are rounded when clamped and pushed as 32-bit integers.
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
    // Must follow the notification above, since a running generation pushes through the handle
    // that is released here.
    Clean();
    // Textures that outlive their owner must not point back at it; a texture already gone is
    // known by its reference no longer finding it.
    for (size_t i = 0; i < m_PingedTextures.size() && i < m_Textures.size(); ++i)
        if (m_PingedTextures[i] != nullptr && Object::IDToPointerThreadSafe(m_Textures[i].GetInstanceID()) == m_PingedTextures[i])
            m_PingedTextures[i]->ReleaseOwner(this);
    // Source pixels are reference counted and may outlive the material for as long as another
    // holder keeps them. The record, image and 16-bit buffer belong to the slot alone. The buffer
    // pointer inside the record is not freed separately, because it points into one of the other
    // two.
    for (TextureInput& input : m_TextureInputs)
    {
        if (input.pixels != nullptr)
            input.pixels->Release();
        KORVA_DELETE(input.record, kMemSubstance);
        KORVA_DELETE(input.image, kMemSubstance);
        if (input.buffer16 != nullptr)
            KORVA_FREE(kMemSubstance, input.buffer16);
    }
}

void ProceduralMaterial::SourcePixels::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder.
    // With two holders, the first call sees 2 and returns, and the second sees 1 and frees the
    // image and then the object itself.
    if (references.fetch_sub(1) != 1)
        return;
    KORVA_DELETE(image, kMemSubstance);
    SourcePixels* self = this;
    KORVA_DELETE(self, kMemSubstance);
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone = CreateObjectFromCode<ProceduralMaterial>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
    if (clone == nullptr)
        return nullptr;
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_PrototypeName = m_PrototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    // The clone samples its source's textures until its first rebuild.
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    {
        // The inputs are copied under the lock because the worker changes their flags and the
        // system writes their values.
        Mutex::AutoLock lock(m_InputMutex);
        clone->m_Inputs = m_Inputs;
    }
    clone->m_LoadingBehavior = m_LoadingBehavior;
    // The clone starts with size and seed as ordinary inputs, even if its source had them linked
    // as constants. kFlagCloneAwaitingRebuild sends its first RebuildTextures to RebuildClone, and
    // kFlagLinkedDataNotOwned keeps Clean from freeing linked data through the clone. The other
    // flags, a broken state included, come from the source.
    clone->m_Flags = (GetFlags() & ~(uint32_t)kFlagConstSizeAndSeed) | kFlagCloneAwaitingRebuild | kFlagLinkedDataNotOwned;
    clone->AwakeDependencies(false);
    return clone;
}

// Gives the clone textures of its own in place of those it shares with its source, then queues it.
// Until this has run, the clone has only references to the source's textures.
void ProceduralMaterial::RebuildClone()
{
    // Cleared before the early return as well, so that the next RebuildTextures takes the ordinary
    // path.
    EnableFlag(kFlagCloneAwaitingRebuild, false);
    if (IsWorldPlaying() && m_LoadingBehavior == kLoadingBakeAndDiscard)
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* source = reference;
        ProceduralTexture* clone = source != nullptr ? source->Clone(this) : nullptr;
        reference = PPtr<ProceduralTexture>(clone);
    }
    {
        // No handle of the clone has seen these values yet, so they are pushed in full whether or
        // not they were modified.
        Mutex::AutoLock lock(m_InputMutex);
        for (SubstanceInput& input : m_Inputs)
            input.flags |= SubstanceInput::kMustPush;
    }
    // Runs a second time because m_PingedTextures still points at the source's textures. A texture
    // that could not be cloned is an empty reference by now, and marks the material as broken
    // here.
    AwakeDependencies(false);
    if (m_LoadingBehavior == kLoadingDoNothing)
        EnableFlag(kFlagGenerateOnRequest);
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueLoading(this);
}

TextureFormat ProceduralMaterial::GetSubstanceTextureFormat(int outputFormat)
{
    return outputFormat == 0 ? kTexFormatDXT5 : kTexFormatRGBA32;
}

SubstanceHandle_* ProceduralMaterial::GetSubstanceHandle() const
{
    // The pointer is loaded once, so that the null test and the read use the same kit data. Null
    // is the normal answer while no handle exists, for instance after Clean.
    SubstanceKitData* kitData = m_KitData.load();
    return kitData != nullptr ? kitData->handle : nullptr;
}

// Turns stored references into pointers the worker can use without looking up objects. It may run
// more than once on one material: texture slots made earlier are reused and the texture pointers
// are filled afresh. A material left broken is passed over by ProcessTexturesThreaded, which
// returns before it touches the handle.
void ProceduralMaterial::AwakeDependencies(bool threaded)
{
    if (m_Textures.empty())
    {
        EnableFlag(kFlagBroken);
        return;
    }
    m_Package = AwakeProceduralObject(m_SubstancePackage, threaded);
    // A material that is baked and then discards its package can do without one, so only the other
    // loading behaviours are broken by its absence.
    if (m_Package == nullptr && m_LoadingBehavior != kLoadingBakeAndDiscard)
    {
        EnableFlag(kFlagBroken);
        return;
    }
    // Slots number the image inputs in the order of m_Inputs. With inputs float, image, float,
    // image, the images get slots 0 and 1. SetSubstanceTexture, ApplyTextureInput and ApplyInputs
    // count the same way, so reordering m_Inputs without m_TextureInputs would give inputs the
    // wrong pixels.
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
        // Taken after the push_back, which can move the elements of the vector and would leave an
        // earlier reference dangling.
        TextureInput& textureInput = m_TextureInputs[slot++];
        textureInput.texture = AwakeProceduralObject(input.value.texture, threaded);
        CopySourcePixels(textureInput);
    }
    // Sized in advance so that an index means the same texture here and in m_Textures, which the
    // destructor relies on. If a texture is missing, the loop stops and the later entries stay
    // null.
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
    // Materials that do nothing on load, or that carry baked textures, are not queued from the
    // loading thread.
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
    // When the object came through the loading thread, AwakeFromLoadThreaded has already resolved
    // the references and decided about queueing, so both steps are left out here. The creation
    // notice below is sent in either case.
    if ((mode & kAwakeLoadedOnLoadingThread) == 0)
    {
        AwakeDependencies(false);
        if (m_LoadingBehavior != kLoadingDoNothing && system != nullptr)
            system->QueueSubstance(this);
    }
    if (system != nullptr)
        system->NotifySubstanceCreation(this);
}

// Entries are set to null and not erased, which keeps the indices in step with m_Textures. Loops
// over m_PingedTextures therefore have to test for null.
void ProceduralMaterial::ForgetTexture(const ProceduralTexture* texture)
{
    for (ProceduralTexture*& pinged : m_PingedTextures)
        if (pinged == texture)
            pinged = nullptr;
}

// Returns a pointer into m_Inputs, valid only until the container changes size. If two inputs
// share a name, the first one is found. No lock is taken here, so a caller that writes through the
// pointer must hold m_InputMutex.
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

bool ProceduralMaterial::HasSubstanceProperty(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    return FindSubstanceInput(name) != nullptr;
}

std::vector<std::string> ProceduralMaterial::GetSubstanceProperties() const
{
    std::vector<std::string> names;
    for (const SubstanceInput& input : m_Inputs)
        names.push_back(input.name);
    return names;
}

bool ProceduralMaterial::GetSubstanceBoolean(const std::string& name) const
{
    // Booleans are stored as 1 or 0 in the first component, and the threshold lies halfway
    // between. An unknown name reads as 0 and therefore as false.
    return GetSubstanceFloat(name) > 0.5f;
}

// Reads the value that has been applied. A setter only queues its value, so the result can still
// be the old one right after a call to SetSubstanceFloat.
float ProceduralMaterial::GetSubstanceFloat(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr ? input->value.scalar[0] : 0.0f;
}

Vector4f ProceduralMaterial::GetSubstanceVector(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    return Vector4f(input->value.scalar[0], input->value.scalar[1], input->value.scalar[2], input->value.scalar[3]);
}

ColorRGBAf ProceduralMaterial::GetSubstanceColor(const std::string& name) const
{
    const Vector4f value = GetSubstanceVector(name);
    return ColorRGBAf(value.x, value.y, value.z, value.w);
}

// Returns a position in enumValues, not the stored value. With item values 10, 20 and 40, a stored
// 20 gives 1. An unknown name, or a value that matches no item, gives -1.
int ProceduralMaterial::GetSubstanceEnum(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return -1;
    const int value = (int)input->value.scalar[0];
    for (size_t i = 0; i < input->enumValues.size(); ++i)
        if (input->enumValues[i].value == value)
            return (int)i;
    return -1;
}

Texture2D* ProceduralMaterial::GetSubstanceTexture(const std::string& name) const
{
    // Only the ID is read under the lock. The cast further down may load the object, and a worker
    // waiting for the mutex should not be held up by that.
    int instanceID = 0;
    {
        Mutex::AutoLock lock(m_InputMutex);
        const SubstanceInput* input = FindSubstanceInput(name);
        if (input == nullptr || input->internalType != kProceduralInputImageType)
            return nullptr;
        instanceID = input->value.texture.GetInstanceID();
    }
    return instanceID != 0 ? dynamic_instanceID_cast<Texture2D*>(instanceID) : nullptr;
}

bool ProceduralMaterial::IsSubstancePropertyCached(const std::string& name) const
{
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr && (input->flags & SubstanceInput::kCached) != 0;
}

void ProceduralMaterial::SetSubstanceBoolean(const std::string& name, bool value)
{
    SetSubstanceVector(name, Vector4f(value ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f));
}

void ProceduralMaterial::SetSubstanceFloat(const std::string& name, float value)
{
    SetSubstanceVector(name, Vector4f(value, 0.0f, 0.0f, 0.0f));
}

void ProceduralMaterial::SetSubstanceColor(const std::string& name, const ColorRGBAf& value)
{
    SetSubstanceVector(name, Vector4f(value.r, value.g, value.b, value.a));
}

// The boolean, float, colour and enum setters and the animation time all come through here. The
// value is only queued; range and rounding are dealt with later in Callback_SetSubstanceInput. An
// unknown name or an absent system drops the value silently.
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

void ProceduralMaterial::SetSubstanceEnum(const std::string& name, int index)
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr || index < 0 || index >= (int)input->enumValues.size())
        return;
    // The caller's index is turned into the item's value before queueing, the reverse of
    // GetSubstanceEnum: with values 10, 20 and 40, index 2 queues 40. SetSubstanceVector locks the
    // mutex again while it is held here.
    SetSubstanceVector(name, Vector4f((float)input->enumValues[index].value, 0.0f, 0.0f, 0.0f));
}

void ProceduralMaterial::SetSubstanceTexture(const std::string& name, Texture2D* texture)
{
    Mutex::AutoLock lock(m_InputMutex);
    SubstanceSystem* system = GetSubstanceSystemPtr();
    size_t slot = 0;
    const SubstanceInput* found = nullptr;
    // The loop stops before counting the match itself, so slot ends as the number of texture
    // inputs ahead of it. With a float, then textures "b" and "c", setting "c" gives slot 1.
    // AwakeDependencies counts by internalType and this loop by type, so the slots agree only
    // while the two fields mark the same inputs as textures.
    for (const SubstanceInput& input : m_Inputs)
    {
        if (input.name == name)
        {
            found = &input;
            break;
        }
        slot += input.type == kSubstanceInputTextureType ? 1 : 0;
    }
    if (found == nullptr || found->type != kSubstanceInputTextureType || slot >= m_TextureInputs.size() || system == nullptr)
        return;
    m_TextureInputs[slot].texture = texture;
    // The pixels are copied now, on the caller's thread, so that the worker never has to read the
    // Texture2D. The reference itself goes through the queue like other values, and applying it is
    // what flags the input for a push.
    CopySourcePixels(m_TextureInputs[slot]);
    SubstanceValue queued;
    queued.texture = PPtr<Texture2D>(texture);
    system->QueueInput(this, name, queued);
}

void ProceduralMaterial::CopySourcePixels(TextureInput& textureInput)
{
    // Stays null for an empty texture, which ApplyTextureInput later shows as plain white.
    SourcePixels* copy = nullptr;
    if (Texture2D* source = textureInput.texture)
    {
        copy = KORVA_NEW(SourcePixels, kMemSubstance)();
        copy->image = KORVA_NEW(Image, kMemSubstance)();
        // A texture without a size still gets a 1 by 1 image, so the copy never has empty
        // dimensions.
        copy->image->SetImage(std::max(source->GetDataWidth(), 1), std::max(source->GetDataHeight(), 1), kTexFormatRGBA32, false);
        copy->sourceInstanceID = source->GetInstanceID();
        copy->sourceHadPixels = source->GetRawImageData() != nullptr;
        // A failed extraction is only recorded here. ApplyTextureInput reports it when the kit
        // wants the pixels, and uses sourceHadPixels to choose the message.
        copy->failed = !source->ExtractImage(copy->image);
    }
    Mutex::AutoLock lock(m_InputMutex);
    if (textureInput.pixels != nullptr)
        textureInput.pixels->Release();
    textureInput.pixels = copy;
}

void ProceduralMaterial::CacheSubstanceProperty(const std::string& name, bool cached)
{
    // The worker clears flags of the same inputs while it pushes them.
    Mutex::AutoLock lock(m_InputMutex);
    if (SubstanceInput* input = FindSubstanceInput(name))
    {
        // The hint pass of ApplyInputs treats a cached input like a modified one in every
        // generation it takes part in, even if its value has not changed.
        if (cached)
            input->flags |= SubstanceInput::kCached;
        else
            input->flags &= ~(uint32_t)SubstanceInput::kCached;
    }
}

void ProceduralMaterial::ClearCache()
{
    {
        Mutex::AutoLock lock(m_InputMutex);
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~(uint32_t)SubstanceInput::kCached;
    }
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueryClearCache(this);
}

void ProceduralMaterial::SetSize(int width, int height)
{
    // The size is kept twice, in these members and in the first two components of "$outputsize",
    // and both must agree. The input is written directly here and not through the system's queue.
    m_Width = width;
    m_Height = height;
    Mutex::AutoLock lock(m_InputMutex);
    if (SubstanceInput* input = FindSubstanceInput("$outputsize"))
    {
        input->value.scalar[0] = (float)width;
        input->value.scalar[1] = (float)height;
    }
}

// Brings a requested value into the set the input accepts, changing it in place. Image inputs have
// no components, so the loop does nothing for them.
void ProceduralMaterial::ClampSubstanceInputValues(const SubstanceInput& input, SubstanceValue& value)
{
    if (input.type == kSubstanceInputEnumType && !input.enumValues.empty())
    {
        // An enum must hold one of its listed values, and anything else falls back to the first
        // item. With items 1, 2 and 4, a request for 3 becomes 1, while 2 is left as it is.
        const int requested = (int)value.scalar[0];
        for (const SubstanceEnumItem& item : input.enumValues)
            if (item.value == requested)
                return;
        value.scalar[0] = (float)input.enumValues[0].value;
        return;
    }
    const int components = GetSubstanceInputComponentCount(input.internalType);
    const bool ranged = (input.flags & SubstanceInput::kHasRange) != 0;
    for (int c = 0; c < components; ++c)
    {
        float& component = value.scalar[c];
        if (IsFloatInput(input.internalType))
        {
            if (ranged)
                component = component < input.minimum ? input.minimum : std::min(component, input.maximum);
            continue;
        }
        // Halves round up on both sides of zero: truncating after adding a half would move every
        // negative whole value up by one (-4 to -3).
        int rounded = (int)std::floor(component + 0.5f);
        if (ranged)
        {
            // Integer limits are cut to whole numbers and applied after rounding, so that the
            // result is whole as well. With a maximum of 4.9, a request for 5.7 rounds to 6 and is
            // then limited to 4.
            const int minimum = (int)input.minimum, maximum = (int)input.maximum;
            rounded = rounded < minimum ? minimum : std::min(rounded, maximum);
        }
        component = (float)rounded;
    }
}

void ProceduralMaterial::Callback_SetSubstanceInput(const std::string& name, SubstanceValue& value)
{
    Mutex::AutoLock lock(m_InputMutex);
    SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return;
    // Works on the caller's value, so the caller also sees the clamped result.
    ClampSubstanceInputValues(*input, value);
    if (input->type == kSubstanceInputTextureType)
        input->value.texture = value.texture;
    else
        for (int c = 0; c < GetSubstanceInputComponentCount(input->internalType); ++c)
            input->value.scalar[c] = value.scalar[c];
    // Raised without comparing old and new, so setting an equal value also leads to a push.
    input->flags |= SubstanceInput::kModified;
    // Size and seed were made constants at link time: they become ordinary inputs of a new link.
    if (IsFlagEnabled(kFlagConstSizeAndSeed) && (name == "$outputsize" || name == "$randomseed"))
    {
        // The flag has to fall before the new link, because ApplyInputs skips both inputs while it
        // is set. Clean then drops the old handle and marks every input for pushing, which gives
        // the new handle the values set so far. The material is packed alone, leaving others
        // untouched by this change.
        EnableFlag(kFlagConstSizeAndSeed, false);
        Clean();
        std::vector<ProceduralMaterial*> alone(1, this);
        PackSubstances(alone);
    }
}

namespace
{
// The 16-bit kit formats also name an 8-bit image format: the picture is prepared with 8 bits per
// channel, and ApplyTextureInput widens it at the end.
struct WantedImageFormat
{
    uint8_t kitFormat;
    TextureFormat imageFormat;
    int channels16;
};

// The kit's wanted pixel formats and the image each is prepared in; channels16 > 0 when the
// kit takes 16 bits per channel.
const WantedImageFormat kWantedImageFormats[] = {
    { Substance_PF_RGBA, kTexFormatRGBA32, 0 },
    { Substance_PF_RGB, kTexFormatRGB24, 0 },
    { Substance_PF_RGBA16, kTexFormatRGBA32, 4 },
    { Substance_PF_RGB16, kTexFormatRGB24, 3 },
    { Substance_PF_DXT1, kTexFormatDXT1, 0 },
    { Substance_PF_DXT3, kTexFormatDXT3, 0 },
    { Substance_PF_DXT5, kTexFormatDXT5, 0 },
    { Substance_PF_L, kTexFormatAlpha8, 0 },
};

// Converts an RGBA32 image into the prepared image's format.
void ConvertInto(Image& target, const Image& rgba)
{
    // The block compressor takes RGBA32 pixels of exactly the target size, so scaling needs an
    // image of its own first. For the other formats, one blit does both the scaling and the
    // conversion.
    const TextureFormat format = target.GetFormat();
    if (format == kTexFormatDXT1 || format == kTexFormatDXT5 || format == kTexFormatDXT3)
    {
        Image scaled;
        scaled.SetImage(target.GetWidth(), target.GetHeight(), kTexFormatRGBA32, false);
        scaled.BlitImage(rgba, ImageReference::kBlitBilinearScale);
        // DXT3 blocks are written as DXT5: the kit reads only their colour here.
        FastCompressImage(target.GetWidth(), target.GetHeight(), scaled.GetImageData(), target.GetImageData(), format != kTexFormatDXT1, false);
        return;
    }
    target.BlitImage(rgba, ImageReference::kBlitBilinearScale);
}
}

// Supplies the pixels for one image input in the size and format the kit asks for. It finds the
// slot by the kit's input index, prepares the record and its buffers if the request differs from
// the last one, and then fills them from the copied source pixels. An unknown index or format is
// reported and leaves the slot as it was.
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
    const WantedImageFormat* mapped = nullptr;
    for (const WantedImageFormat& entry : kWantedImageFormats)
        if (entry.kitFormat == wanted.pixelFormat)
            mapped = &entry;
    if (mapped == nullptr)
    {
        ErrorStringObject("Failed to push Substance texture input : unsupported format", this);
        return;
    }
    TextureInput& textureInput = m_TextureInputs[slot];
    SubstanceTextureInput_& record = *textureInput.record;
    // Buffers are kept while size and format stay the same, and only their contents are written
    // again. The record thus doubles as the memory of what the buffers were made for.
    if (record.level0Width != wanted.level0Width || record.level0Height != wanted.level0Height || record.pixelFormat != wanted.pixelFormat)
    {
        record = wanted;
        record.mTexture.level0Width = (uint16_t)wanted.level0Width;
        record.mTexture.level0Height = (uint16_t)wanted.level0Height;
        record.mTexture.mipmapCount = wanted.mipmapCount;
        record.mTexture.pixelFormat = wanted.pixelFormat;
        record.mTexture.channelsOrder = 0;
        textureInput.image->SetImage((int)wanted.level0Width, (int)wanted.level0Height, mapped->imageFormat, false);
        if (textureInput.buffer16 != nullptr)
            KORVA_FREE(kMemSubstance, textureInput.buffer16);
        // Reset before the allocation below, so that a failure leaves no freed pointer behind for
        // the destructor to free again.
        textureInput.buffer16 = nullptr;
        // Read after SetImage, which may give the image new storage. For 16-bit formats the
        // pointer is replaced by the wider buffer further down.
        record.mTexture.buffer = textureInput.image->GetImageData();
        if (mapped->channels16 > 0)
        {
            // Two bytes per channel: a 256 by 128 RGBA16 request needs 256 * 128 * 4 * 2 = 262144
            // bytes. The cast comes first so that the whole product is computed in size_t.
            const size_t bytes = (size_t)wanted.level0Width * wanted.level0Height * mapped->channels16 * 2;
            textureInput.buffer16 = malloc_internal(bytes, 16, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
            if (textureInput.buffer16 == nullptr)
            {
                ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                // The record no longer describes a buffer: the next request prepares it again.
                record.level0Width = record.level0Height = 0;
                record.mTexture.buffer = nullptr;
                return;
            }
            record.mTexture.buffer = textureInput.buffer16;
        }
    }
    Image& image = *textureInput.image;
    // The main thread may hand over a new copy meanwhile; this one stays alive until converted.
    SourcePixels* pixels = nullptr;
    {
        Mutex::AutoLock lock(m_InputMutex);
        pixels = textureInput.pixels;
        if (pixels != nullptr)
            pixels->Retain();
    }
    // An input without a texture becomes opaque white, and one whose copy failed becomes opaque
    // red, so the failure shows in the generated result as well as in the log.
    if (pixels == nullptr)
        image.ClearImage(ColorRGBA32(255, 255, 255, 255));
    else if (pixels->failed)
    {
        ErrorStringObject("Incorrect ProceduralMaterial input", this);
        // The copy holds only the ID of its source, because the texture may have been destroyed
        // since. The lookup then finds nothing instead of following a stale pointer.
        Object* source = Object::IDToPointerThreadSafe(pixels->sourceInstanceID);
        if (pixels->sourceHadPixels)
            ErrorStringObject("ProceduralMaterial: Texture input is compressed in undecompressable format, you should switch it to RAW, then reimport the material", source);
        else
            ErrorStringObject("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport", source);
        image.ClearImage(ColorRGBA32(255, 0, 0, 255));
    }
    else
    {
        ConvertInto(image, *pixels->image);
        // The kit is given the rows in the opposite vertical order to the source image. The plain
        // fills above look the same either way and are not flipped.
        image.FlipImageY();
    }
    if (pixels != nullptr)
        pixels->Release();
    if (textureInput.buffer16 != nullptr)
    {
        const size_t count = (size_t)image.GetWidth() * image.GetHeight() * mapped->channels16;
        const uint8_t* source = image.GetImageData();
        uint16_t* widened = static_cast<uint16_t*>(textureInput.buffer16);
        // Multiplying by 257 spreads 0 to 255 evenly over the full 16-bit range: 255 becomes 65535
        // and 128 becomes 32896. A shift by 8 would stop at 65280. The index counts channels, not
        // pixels.
        for (size_t i = 0; i < count; ++i)
            widened[i] = (uint16_t)(source[i] * 257);
    }
}

void ProceduralMaterial::SetProceduralMemoryBudget(ProceduralCacheSize size)
{
    SubstanceKitData* kitData = m_KitData.load();
    if (kitData == nullptr)
        return;
    kitData->sleepBudget = size;
    // The sleep budget takes the size as given, and the working budget is looked up: 0 gives 1, 1
    // gives 2, and both 2 and 3 give 3. A size outside 0 to 3 gives a working budget of 0.
    static const ProceduralCacheSize kWorkingBudgets[] = { 1, 2, 3, 3 };
    kitData->workingBudget = size >= 0 && size <= 3 ? kWorkingBudgets[size] : 0;
}

ProceduralCacheSize ProceduralMaterial::GetProceduralMemoryBudget() const
{
    return GetProceduralMemoryWorkBudget();
}

// Budgets live in the kit data, so materials that share it share them too, and they are lost when
// it is released. Without kit data the setters do nothing and the getters answer 4.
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

// Called twice per generation. The first pass pushes the values of flagged inputs and gathers the
// outputs they affect, leaving the flags up; the hint pass needs them to know what to hint, and
// clears them. Swapping the passes would clear the flags before any value was sent.
void ProceduralMaterial::ApplyInputs(bool& changed, bool hintPass, OutputSet& altered)
{
    SubstanceHandle* handle = GetSubstanceHandle();
    // Flags are also written by the main thread's cache calls.
    Mutex::AutoLock lock(m_InputMutex);
    size_t slot = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        const bool image = input.internalType == kProceduralInputImageType;
        TextureInput* textureInput = image && slot < m_TextureInputs.size() ? &m_TextureInputs[slot] : nullptr;
        // Advances before any continue below, so that a skipped input does not shift the slots of
        // the images after it.
        slot += image ? 1 : 0;
        if (IsFlagEnabled(kFlagConstSizeAndSeed) && (input.name == "$outputsize" || input.name == "$randomseed"))
            continue;
        if (hintPass)
        {
            if ((input.flags & (SubstanceInput::kModified | SubstanceInput::kCached)) != 0)
            {
                // kNeverHinted suppresses only the hint itself. The input still counts as changed
                // and its modified flag is still cleared.
                if ((input.flags & SubstanceInput::kNeverHinted) == 0
                    && substanceHandlePushSetInput(handle, kSubstancePushHint, input.internalIndex, (unsigned int)input.internalType, nullptr, nullptr) != 0)
                    ErrorStringObject("Failed to apply substance input as hint", this);
                changed = true;
                input.flags &= ~(uint32_t)SubstanceInput::kModified;
            }
            if ((input.flags & SubstanceInput::kMustPush) != 0)
            {
                changed = true;
                input.flags &= ~(uint32_t)SubstanceInput::kMustPush;
            }
            continue;
        }
        if ((input.flags & (SubstanceInput::kModified | SubstanceInput::kMustPush)) == 0)
            continue;
        const void* value = nullptr;
        // Declared outside the branch that fills it, because value may point at it until the push
        // below.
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
        // These are base UIDs, which ApplyOutputs compares with those of the textures to decide
        // what must be computed again.
        altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

// Asks the kit for the outputs that are both altered and not yet served. Selection goes by base
// UID, while the kit and the output map use the shuffled UID.
void ProceduralMaterial::ApplyOutputs(bool& changed, bool hintPass, OutputSet& altered, const OutputSet& served)
{
    if (!hintPass)
        for (ProceduralTexture* texture : m_PingedTextures)
            if (texture != nullptr && texture->GetDataWidth() == 0)
            {
                altered.insert(texture->GetSubstanceBaseUID());
                changed = true;
            }
    SubstanceSystem& system = GetSubstanceSystem();
    std::map<uint32_t, ProceduralTexture*>& outputMap = system.GetOutputMap();
    // The map belongs to the system and is used by other materials too. Clearing it leaves only
    // the outputs requested here, so an old entry cannot lead to another material's texture.
    outputMap.clear();
    std::vector<unsigned int> pushed;
    for (ProceduralTexture* texture : m_PingedTextures)
    {
        if (texture == nullptr)
            continue;
        const uint32_t uid = texture->GetSubstanceBaseUID();
        if (altered.count(uid) == 0 || served.count(uid) != 0)
            continue;
        outputMap[texture->GetSubstanceShuffledUID()] = texture;
        pushed.push_back(texture->GetSubstanceShuffledUID());
    }
    if (pushed.empty())
    {
        // Emptying altered carries the decision into the hint pass. If the only altered output was
        // already served, nothing is pushed here; the next ApplyInputs may still set changed while
        // it clears flags, but the following ApplyOutputs again finds nothing to push and resets
        // it, so no computation starts.
        altered.clear();
        changed = false;
        return;
    }
    if (substanceHandlePushOutputs(GetSubstanceHandle(), hintPass ? kSubstancePushOutputsHint : kSubstancePushOutputs, pushed.data(), (unsigned int)pushed.size(), nullptr) != 0)
        ErrorStringObject("Failed to apply substance texture outputs", this);
}

bool ProceduralMaterial::ProcessTexturesThreaded(SubstanceResults& results)
{
    if (IsFlagEnabled(kFlagBroken))
        return true;
    SubstanceHandle* handle = GetSubstanceHandle();
    if (handle == nullptr)
        return false;
    GetSubstanceSystem().UpdateMemoryBudget();
    OutputSet served;
    // PreProcess fills served with the outputs that need no computing, and can also end the
    // generation by itself. It runs before the inputs are pushed, so in that case their flags stay
    // up.
    if (PreProcess(served))
        return true;
    bool changed = false;
    OutputSet altered;
    ApplyInputs(changed, false, altered);
    const bool readable = IsFlagEnabled(kFlagReadable);
    // A readable material requests all its outputs in each generation, not just the altered ones,
    // except those already served. For the same reason it goes on to the start below even when
    // nothing changed.
    if (readable)
        for (ProceduralTexture* texture : m_PingedTextures)
            if (texture != nullptr)
                altered.insert(texture->GetSubstanceBaseUID());
    ApplyOutputs(changed, false, altered, served);
    ApplyInputs(changed, true, altered);
    ApplyOutputs(changed, true, altered, served);
    if (!readable && !changed)
    {
        // Empties the handle's list of pushes, so that leftovers do not run into the next
        // generation.
        substanceHandleFlush(handle);
        return false;
    }
    // Comes after both passes because it computes what they pushed. The list is flushed once it
    // has run, and PostProcess then takes over the results.
    if (substanceHandleStart(handle, 0) != 0)
        ErrorStringObject("Failed to start substance computation", this);
    substanceHandleFlush(handle);
    PostProcess(results, served);
    return true;
}

void ProceduralMaterial::Clean()
{
    // The exchange hands the pointer to one caller only, so a second Clean finds null and releases
    // nothing.
    if (SubstanceKitData* kitData = m_KitData.exchange(nullptr))
    {
        // Kit data can be shared by several materials. With a count of 3, the first two calls only
        // lower it to 2 and then 1, and the third releases. The handle goes before the linked data
        // it was built on, and that data is freed only if this material owns it.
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
    // A future handle knows nothing of the current values, so they are marked for pushing even if
    // they were sent to the old one.
    Mutex::AutoLock lock(m_InputMutex);
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kMustPush;
}

void ProceduralMaterial::RebuildTextures()
{
    // A clone must get its own textures first, or the generation would write into those of its
    // source. RebuildClone also does the queueing.
    if (IsFlagEnabled(kFlagCloneAwaitingRebuild))
    {
        RebuildClone();
        return;
    }
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr || (IsWorldPlaying() && m_LoadingBehavior == kLoadingBakeAndDiscard))
        return;
    system->QueueSubstance(this);
}

void ProceduralMaterial::RebuildTexturesImmediately()
{
    RebuildTextures();
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->WaitFinished(this);
}

bool ProceduralMaterial::IsProcessing() const
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    return system != nullptr && system->IsSubstanceProcessing(this);
}

ProceduralProcessorUsage ProceduralMaterial::GetProceduralProcessorUsage()
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    return system != nullptr ? system->GetProcessorUsage() : 1;
}

void ProceduralMaterial::SetProceduralProcessorUsage(ProceduralProcessorUsage usage)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->SetProcessorUsage(usage);
}

void ProceduralMaterial::StopProcessing()
{
    // The queue belongs to the system, so this is not limited to the work of one material.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->ClearProcessingQueue();
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // The rate is in milliseconds and time in seconds. With a rate of 40 and a last update at
    // 2.00, times up to 2.04 are skipped and 2.05 updates. A time earlier than the last one also
    // updates, so a clock that was set back does not freeze the animation.
    if (m_LastAnimationTime <= time && time <= m_LastAnimationTime + m_AnimationUpdateRate / 1000.0f)
        return;
    m_LastAnimationTime = time;
    // Queued ahead of the rebuild, so that the generation requested next can use the new time.
    SetSubstanceVector("$time", Vector4f(time, 0.0f, 0.0f, 0.0f));
    RebuildTextures();
}

void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    dynamic_array<int, alignof(int)> instanceIDs(kMemTempAlloc);
    Object::FindAllDerivedObjects(kProceduralMaterialClassID, &instanceIDs, true);
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (instanceIDs.empty() || system == nullptr)
        return;
    // No generation may be writing into the textures while they are invalidated and unloaded
    // below. The cast picks the overload that takes a progress object, since WaitFinished also
    // accepts a material.
    system->WaitFinished((LoadProgress*)nullptr);
    const bool unloadOnly = unload && !load;
    for (int instanceID : instanceIDs)
    {
        ProceduralMaterial* material = dynamic_instanceID_cast<ProceduralMaterial*>(instanceID);
        if (material == nullptr)
            continue;
        for (ProceduralTexture* texture : material->m_PingedTextures)
            if (texture != nullptr)
                texture->Invalidate();
        // A material that bakes and discards is not generated again, so its textures are handled
        // directly, as are all textures when only unloading is asked for. Otherwise the rebuild
        // replaces the contents. With load alone, a baked material is only uploaded; with both
        // arguments it is unloaded first.
        if (material->m_LoadingBehavior == kLoadingBakeAndDiscard || unloadOnly)
        {
            for (ProceduralTexture* texture : material->m_PingedTextures)
            {
                if (texture == nullptr)
                    continue;
                if (unload)
                    texture->UnloadFromGfxDevice(false);
                if (load)
                    texture->UploadToGfxDevice();
            }
        }
        else
            material->RebuildTextures();
    }
    // Lives until the function returns, so its setting covers the wait for the rebuilds queued
    // above.
    SubstanceSystem::Context allProcessors(3);
    system->WaitFinished((LoadProgress*)nullptr);
}

IMPLEMENT_CLASS(ProceduralMaterial)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

IMPLEMENT_REGISTER_CLASS(ProceduralMaterial, nullptr, nullptr, nullptr)
