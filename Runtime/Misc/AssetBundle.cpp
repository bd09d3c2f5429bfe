// AssetBundle's registration and factory, its name lookups, the loads of its assets and its
// unloading.
#include "Runtime/Misc/AssetBundle.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Serialize/FileStream.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Hide flag 4: the bundle object is not saved with a scene.
const int kAssetBundleHideFlags = 4;

// Lowers ASCII letters only and leaves all other bytes as they are, whatever the locale:
// "Icons/Ä.PNG" becomes "icons/Ä.png". GetPathRange searches with the result, so a container key
// holding ASCII capitals would not be found.
KorvaStr LowerCaseAssetName(const KorvaStr& name)
{
    KorvaStr lowered = name;
    for (char& byte : lowered)
    {
        if (byte >= 'A' && byte <= 'Z')
            byte = (char)(byte + 0x20);
    }
    return lowered;
}

// An instance ID of 0 gives nothing; an object not in memory is read from its file (run-time
// IDs below 0 have none).
Object* ResolveBundleReference(PPtr<Object> reference)
{
    const int instanceID = reference.GetInstanceID();
    if (instanceID == 0)
        return nullptr;
    // Memory is tried first, so an object that is already loaded is returned as it is and not read
    // again.
    if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

// Loads the entry's preload range; the results are not used.
void TouchPreloadRange(const AssetBundle& bundle, const AssetBundle::AssetInfo& info)
{
    // A bad range loads nothing here, since the loop below indexes the table without a check of
    // its own.
    if (!bundle.IsPreloadRangeValid(info))
        return;
    for (int i = 0; i < info.preloadSize; ++i)
        ResolveBundleReference(bundle.m_PreloadTable[(size_t)(info.preloadIndex + i)]);
}

typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemFileId> > BundleFileNames;
}

// A new bundle starts out as compatible, with 1; RefuseBadPreloadRanges lowers this to 0.
AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_RuntimeCompatibility(1)
    , m_PreloadTable(label)
    , m_SourceStream(nullptr)
    , m_CachedFiles(nullptr)
    , m_UncompressedFiles(nullptr)
{
    SetHideFlags(kAssetBundleHideFlags);
}

// The stream is shared and only gives back this bundle's reference. The two file records are owned
// and deleted, which is why UnloadAssetBundle first detaches the list it still needs.
AssetBundle::~AssetBundle()
{
    SetSourceStream(nullptr);
    KORVA_DELETE(m_CachedFiles, kMemFile);
    KORVA_DELETE(m_UncompressedFiles, kMemFile);
}

// Returns a range because several entries may share a name; callers walk it to find one of the
// wanted type. An unknown name gives an empty range.
AssetBundle::range AssetBundle::GetPathRange(const KorvaStr& path) const
{
    return m_Container.equal_range(LowerCaseAssetName(path));
}

// Gives the first entry whose class is classID or derives from it. Entries are resolved before
// their class is known, so objects of other classes may be read from file on the way. Unlike
// ProcessAssetBundleEntries it leaves the preload ranges alone.
Object* AssetBundle::GetImpl(int classID, const KorvaStr& path) const
{
    const range entries = GetPathRange(path);
    for (AssetMap::const_iterator entry = entries.first; entry != entries.second; ++entry)
    {
        Object* object = ResolveBundleReference(entry->second.asset);
        if (object != nullptr && IsDerivedFrom(object->GetClassID(), classID))
            return object;
    }
    return nullptr;
}

void AssetBundle::DebugPrintContents() const
{
    for (const auto& entry : m_Container)
        printf_console("- %s\n", entry.first.c_str());
}

bool AssetBundle::IsPreloadRangeValid(const AssetInfo& info) const
{
    const int64_t tableSize = (int64_t)m_PreloadTable.size();
    // The sum is formed in 64 bits so that a large index plus a large size cannot wrap round and
    // pass. With a table of 10, index 8 with size 2 is valid and with size 3 is not; index 10 with
    // size 0 is a valid empty range.
    return info.preloadIndex >= 0 && info.preloadSize >= 0 && (int64_t)info.preloadIndex + info.preloadSize <= tableSize;
}

// A single bad range, in the main asset or in any entry, refuses the whole bundle. The container,
// the main asset and the preload table must be filled before this is called.
void AssetBundle::RefuseBadPreloadRanges()
{
    bool valid = IsPreloadRangeValid(m_MainAsset);
    for (const auto& entry : m_Container)
        valid = valid && IsPreloadRangeValid(entry.second);
    if (valid)
        return;
    // Reported before the table is cleared, so that the message carries its real size.
    ErrorString(Format("AssetBundle '%s' is refused: an asset's preload range leaves its preload table of %d entries.", GetName(), (int)m_PreloadTable.size()));
    // Refused bundles fail the compatibility check and index nothing.
    m_Container.clear();
    m_MainAsset = AssetInfo();
    m_PreloadTable.clear();
    m_RuntimeCompatibility = 0;
}

void AssetBundle::SetSourceStream(KorvaWebStream* stream)
{
    // The new stream is retained before the old one is released; setting the same stream again
    // thus cannot drop its last reference in between.
    if (stream != nullptr)
        stream->Retain();
    if (m_SourceStream != nullptr)
        m_SourceStream->Release();
    m_SourceStream = stream;
}

void AssetBundle::SetUncompressedFiles(UncompressedFileList* files)
{
    // The bundle owns the list. Being handed the one it already holds must not delete it.
    if (m_UncompressedFiles != files)
        KORVA_DELETE(m_UncompressedFiles, kMemFile);
    m_UncompressedFiles = files;
}

// Takes ownership in the same way as SetUncompressedFiles.
void AssetBundle::SetCachedFiles(AssetBundleCachedFiles* files)
{
    if (m_CachedFiles != files)
        KORVA_DELETE(m_CachedFiles, kMemFile);
    m_CachedFiles = files;
}

// ---- loading ----

bool AssetBundleClassFilter::Matches(Object& object) const
{
    return IsDerivedFrom(object.GetClassID(), m_ClassID);
}

Object* AssetBundleClassFilter::FirstComponent(Korva::GameObject& gameObject) const
{
    return gameObject.QueryComponentImplementation(m_ClassID);
}

// Appends to output without clearing it. One entry can add two results when the filter accepts
// both a game object and one of its components; with stopAfterOne the game object wins.
void ProcessAssetBundleEntries(AssetBundle& bundle, AssetBundle::range entries, const AssetBundleTypeFilter& type, AssetBundleObjects& output, bool stopAfterOne)
{
    for (AssetBundle::AssetMap::const_iterator entry = entries.first; entry != entries.second; ++entry)
    {
        Object* object = ResolveBundleReference(entry->second.asset);
        if (object == nullptr)
            continue;
        if (type.Matches(*object))
        {
            // The preload range is loaded only after a match, so entries of other types do not
            // pull in what they depend on.
            TouchPreloadRange(bundle, entry->second);
            output.push_back(object);
            if (stopAfterOne)
                return;
        }
        // A game object entry also gives its first component of the type.
        if (IsDerivedFrom(object->GetClassID(), kGameObjectClassID))
        {
            if (Object* component = type.FirstComponent(static_cast<Korva::GameObject&>(*object)))
            {
                TouchPreloadRange(bundle, entry->second);
                output.push_back(component);
                if (stopAfterOne)
                    return;
            }
        }
    }
}

Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle)
{
    // The preload runs first and in step with the caller, even for a bundle whose main asset
    // reference turns out to be 0.
    PreloadLevelOperation::PreloadBundleSync(bundle, KorvaStr());
    if (bundle.m_MainAsset.asset.GetInstanceID() == 0)
        return nullptr;
    return ResolveBundleReference(bundle.m_MainAsset.asset);
}

// Stops at the first match, so the temporary list holds at most one object. Upper and lower case
// ASCII letters in name are equal, as the lookup goes through GetPathRange.
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const KorvaStr& name, const AssetBundleTypeFilter& type)
{
    AssetBundleObjects found(kMemTempAlloc);
    ProcessAssetBundleEntries(bundle, bundle.GetPathRange(name), type, found, true);
    return found.empty() ? nullptr : found[0];
}

void LoadAllFromAssetBundle(AssetBundle& bundle, const AssetBundleTypeFilter& type, AssetBundleObjects& output)
{
    ProcessAssetBundleEntries(bundle, bundle.GetAll(), type, output, false);
}

// ---- unloading ----

void UnloadAssetBundle(AssetBundle& bundle, bool destroyObjects)
{
    PreloadManager& preloadManager = GetPreloadManager();
    // Preloading stays locked until the end, so every way out of this function has to unlock it.
    preloadManager.LockPreloading();
    const int bundleID = bundle.GetInstanceID();

    // The names are copied: destroying the bundle below releases the stream and the cache
    // record they come from.
    BundleFileNames fileNames;
    bool found = false;
    if (bundle.m_SourceStream != nullptr)
    {
        // Held while the file stream is fetched and its names are copied.
        Mutex::AutoLock lock(gKorvaWebStreamsMutex);
        FileStream* fileStream = bundle.m_SourceStream->GetFileStream();
        // A stream of another type leaves found false, and the bundle's own file records are tried
        // next.
        if (fileStream != nullptr && (fileStream->GetType() == FileStream::kCompressedMemory || fileStream->GetType() == FileStream::kUncompressed))
        {
            for (const KorvaStr& name : fileStream->GetFileNames())
                fileNames.push_back(name);
            found = true;
        }
    }
    if (!found && bundle.m_CachedFiles != nullptr)
    {
        fileNames.assign(bundle.m_CachedFiles->fileNames.begin(), bundle.m_CachedFiles->fileNames.end());
        found = true;
    }
    UncompressedFileList* uncompressedFiles = nullptr;
    if (!found && bundle.m_UncompressedFiles != nullptr)
    {
        uncompressedFiles = bundle.m_UncompressedFiles;
        // Detached so that the bundle's destructor does not delete the list; it is freed at the
        // end, after the streams are unloaded.
        bundle.m_UncompressedFiles = nullptr;
        for (const UncompressedFileInfo& file : *uncompressedFiles)
            fileNames.push_back(file.fileName);
        found = true;
    }
    // Without file names nothing is destroyed, and the bundle object itself stays as well.
    if (!found)
    {
        ErrorString("Resource file has already been unloaded.");
        preloadManager.UnlockPreloading();
        return;
    }

    PersistentManager& persistentManager = GetPersistentManager();
    for (const KorvaStr& name : fileNames)
    {
        if (destroyObjects)
            DestroyAllAtPath(name);
        else
            persistentManager.RemoveObjectsFromPath(name);
    }
    // The order is the objects of the files, then the bundle, then the streams. The bundle
    // reference must not be used from here on; what follows works on local copies.
    DestroyWithoutLoadingButDontDestroyFromFile(bundleID);
    for (const KorvaStr& name : fileNames)
        persistentManager.UnloadStream(name);
    // Null unless the names came from this list.
    KORVA_DELETE(uncompressedFiles, kMemFile);
    preloadManager.UnlockPreloading();
}

IMPLEMENT_CLASS(AssetBundle)
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

IMPLEMENT_REGISTER_CLASS(AssetBundle, nullptr, nullptr, nullptr)
