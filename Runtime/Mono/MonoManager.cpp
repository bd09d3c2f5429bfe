// Loading of the engine assembly and the game's assemblies from "Managed", the class look-ups
// over the loaded images, and the tables rebuilt after every reload.
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Mono/AssemblyValidator.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingMethodFactory_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Points at the live manager's m_ClassIDToVTable and owns nothing. It is null once a manager has
// been destroyed, and points at an empty table while classes are cleared, so a reader has to check
// both the pointer and the size.
ClassIDToVTableTable* gClassIDToVTable = nullptr;

namespace
{
// Set at the end of the constructor, so the manager constructed last is the one that the two
// accessors below hand out.
MonoManager* s_MonoManager = nullptr;
const ClassIDToVTableTable kEmptyVTableTable;
const char kEngineAssemblyName[] = "KorvaEngine.dll";
const char kManagedFolderName[] = "Managed";

typedef std::vector<char, stl_allocator<char, kMemMonoId> > FileBytes;

// The monotonic clock is not moved by changes of the wall clock, so the difference of two readings
// is a true duration. One reading means nothing alone. 12 s and 500000000 ns give 12.5.
double NowInSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// Puts exactly one slash between the parts when the folder has none at its end: "Managed" and
// "A.dll" give "Managed/A.dll", as does "Managed/". An empty folder returns the name alone, since
// a leading slash would turn it into an absolute path.
KorvaStr JoinPath(const KorvaStr& folder, const KorvaStr& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// A path that starts with a slash is returned unchanged; anything else, the empty path included,
// is joined to the current folder at the time of the call.
KorvaStr ToAbsolutePath(const KorvaStr& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return JoinPath(KorvaStr(CurrentFolder().c_str()), path);
}

// True only for a regular file, with symbolic links followed. A folder or a pipe of the right name
// counts as absent, which keeps it out of the available mask.
bool IsFileCreated(const KorvaStr& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The runtime takes an image's size as 32 bits; no assembly of a game comes near this.
const off_t kMaximumAssemblyBytes = (off_t)1 << 30;

// Only a regular file of a bounded size is read: a folder opens but has no size to read, and a
// pipe is opened without blocking so that it cannot stall start-up.
bool ReadWholeFile(const KorvaStr& path, FileBytes& bytes)
{
    // The close-on-exec flag keeps the descriptor from being inherited by a program the process
    // starts.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    // On success the stream owns the descriptor and fclose closes both. On failure the descriptor
    // still belongs to this function, so it is closed by hand.
    FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr)
    {
        close(descriptor);
        return false;
    }
    // The status is taken from the open descriptor and not from the path, so the type and size
    // checked belong to the very file that is read, even if the path is replaced meanwhile.
    struct stat status;
    bool ok = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    // The limit is 2^30 = 1073741824 bytes, and a file of exactly that size still passes. The test
    // comes before the buffer is resized, so an oversized file costs no memory.
    if (ok && status.st_size > kMaximumAssemblyBytes)
    {
        ErrorString(Format("The assembly '%s' is %lld bytes, more than an assembly may take; it is not read.", path.c_str(), (long long)status.st_size));
        ok = false;
    }
    if (ok)
    {
        const size_t size = (size_t)status.st_size;
        bytes.resize(size);
        // An empty file counts as read and leaves bytes empty, so callers test for that
        // themselves. A short read answers false but leaves the buffer at full size, so bytes may
        // be used only after a true result.
        ok = size == 0 || fread(bytes.data(), 1, size, file) == size;
    }
    fclose(file);
    return ok;
}

// An assembly name from the data names a file inside "Managed": nothing empty, absolute, with a
// ".." component or naming a folder. Answers why a name is refused, or null.
const char* RefusedAssemblyNameReason(const KorvaStr& name)
{
    // Emptiness is tested first because the next two checks look at the first and last characters,
    // which an empty name does not have.
    if (name.empty())
        return "it is empty";
    if (name[0] == '/')
        return "it is an absolute path";
    if (name.back() == '/')
        return "it names a folder";
    // Walks the components between slashes. For "a/../b" the first pass sees "a" (start 0, end 1)
    // and the second sees ".." (start 2, end 4) and refuses. Only a whole component counts, so
    // "..a" with length 3 passes. After the last component start becomes size + 1, which ends the
    // loop.
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == KorvaStr::npos)
            end = name.size();
        const size_t length = end - start;
        if (length == 2 && name.compare(start, 2, "..") == 0)
            return "it holds a \"..\" component";
        // A "." is refused wherever it stands, so "./A.dll" is turned down as well as "." alone.
        if (length == 1 && name[start] == '.')
            return "it names a folder";
        start = end + 1;
    }
    return nullptr;
}

// The "Managed" folder: the runtime's first script search path, which the player set-up
// points at the data folder's "Managed".
KorvaStr ManagedFolder()
{
    // The list is read on each call, so a change of the search paths takes effect on the next path
    // built. With no paths set, the result is the relative "Managed".
    const MonoPathList& paths = MonoPathContainer::GetMonoPaths();
    return paths.empty() ? KorvaStr(kManagedFolderName) : KorvaStr(paths[0].c_str());
}

// Accepting a null image lets the look-ups walk m_ScriptImages without a test of their own, since
// entries of assemblies that are not loaded are null.
MonoClass* ClassInImage(MonoImage* image, const char* namespaze, const char* className)
{
    return image != nullptr ? mono_class_from_name(image, namespaze, className) : nullptr;
}
}

// Requires that a manager exists, because it dereferences the pointer without a check. Code that
// may run earlier or later than the manager uses GetMonoManagerPtr and tests for null.
MonoManager& GetMonoManager()
{
    return *s_MonoManager;
}

MonoManager* GetMonoManagerPtr()
{
    return s_MonoManager;
}

// Super receives this before the members declared in MonoManager are constructed, so the base
// constructor may keep the pointer but must not call through it.
MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode, this, KORVA_NEW(ScriptingMethodFactory_Mono, kMemManager)())
{
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
    mono_dl_fallback_register(mono_fallback_dlopen, mono_fallback_lookup_symbol, mono_fallback_close, nullptr);
    ClearClassTables();
    s_MonoManager = this;
}

MonoManager::~MonoManager()
{
    // A manager constructed later may have taken the slot; destroying the older one must not clear
    // it.
    if (s_MonoManager == this)
        s_MonoManager = nullptr;
    gClassIDToVTable = nullptr;
}

// Empties the class tables and leaves the global pointing at the emptied table, so that a look-up
// during a reload or after a failed one finds no entry instead of a vtable from before.
void MonoManager::ClearClassTables()
{
    ClearClassIDMaps();
    m_ClassIDToVTable.clear();
    gClassIDToVTable = &m_ClassIDToVTable;
}

void MonoManager::AwakeFromLoad(AwakeFromLoadMode)
{
    // The mask is built from m_AssemblyNames, so the names have to be transferred before this
    // runs. The result is not used here; failures show in the log.
    ReloadAssembly(GetAvailableDllAssemblyMask());
    RegisterLogPreprocessor(&ExtractMonoStacktrace);
}

int MonoManager::ReloadAssembly(const AssemblyMask& mask)
{
    // Assemblies load into the root domain; a manager woken before the runtime started (a tool,
    // a test of the manager loading) has nothing to load them into.
    if (mono_get_root_domain() == nullptr)
    {
        ErrorString("The script runtime is not running: no assemblies can be loaded");
        return kFailedLoadingEngineOrEditorAssemblies;
    }
    // Carries the start time from the first half of the reload to the second, which prints the
    // duration.
    ReloadData data;
    const int begin = BeginReloadAssembly(data);
    // Only a failure of the engine assembly ends the reload here. A game assembly that fails is
    // reported by the second half, after the tables are rebuilt for what did load.
    if (begin == kFailedLoadingEngineOrEditorAssemblies)
        return begin;
    return EndReloadAssembly(data, mask);
}

int MonoManager::BeginReloadAssembly(ReloadData& data)
{
    printf_console("Begin MonoManager ReloadAssembly\n");
    data.startTime = NowInSeconds();

    // The message does not stop the reload; a second call goes through all the steps again.
    if (!m_ScriptImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    // The common classes and both registries hold results looked up in the previous images, so
    // they are dropped before anything new is loaded and filled again on demand or in
    // EndReloadAssembly.
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
    GetScriptingMethodRegistry().InvalidateCache();
    GetScriptingTypeRegistry().InvalidateCache();
    // The reload makes new method records; descriptions of the old ones would never match.
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
    {
        profiler->CleanupMonoMethodCaches();
        profiler->SetupProfilerEvents();
    }

    // Both bits of this mask are clear, so nothing loads: entries 0 and 1 are only emptied if they
    // exist. Without this, the load of the engine below would find entry 0 filled and skip it.
    LoadAssemblies(GetSystemAssemblyMask(false));

    mono_security_set_core_clr_platform_callback(isPlatformCodeCallback);
    mono_security_set_mode(0);
    mono_verifier_set_mode(0);
    mono_korva_socket_security_enabled_set(0);

    const bool engineFailed = LoadAssemblies(GetSystemAssemblyMask(true));
    InScriptRunningState([] { mono_gc_collect(mono_gc_max_generation()); });

    // Without the engine assembly nothing else is usable, so every entry is emptied and the class
    // tables are cleared. EndReloadAssembly is then not run, and look-ups by class name no longer
    // search any game image.
    if (engineFailed)
    {
        for (MonoImage*& image : m_ScriptImages)
            image = nullptr;
        ClearClassTables();
        return kFailedLoadingEngineOrEditorAssemblies;
    }
    return kEverythingLoaded;
}

int MonoManager::EndReloadAssembly(const ReloadData& data, const AssemblyMask& mask)
{
    // The engine bit may be set in this mask too: its entry is already filled by
    // BeginReloadAssembly, so it is skipped and its initialiser does not run twice in one reload.
    const bool failed = LoadAssemblies(mask);
    // The tables are rebuilt after the loading because they look classes up in the new images, and
    // also when an assembly failed, so that the classes of the others can be used.
    RebuildClassIDToScriptingClass();
    RebuildCommonMonoClasses();
    printf_console("- Completed reload, in %6.3f seconds\n", NowInSeconds() - data.startTime);
    return failed ? kFailedLoadingScriptAssemblies : kEverythingLoaded;
}

bool MonoManager::LoadAssemblies(const AssemblyMask& mask)
{
    bool anyFailed = false;
    bool engineLoadAttempted = false;
    // The shorter of the two lists sets the range. The system mask has two entries, so it leaves
    // game assemblies alone, and a mask longer than the names has its surplus bits ignored.
    for (size_t i = 0; i < m_AssemblyNames.size() && i < mask.size(); ++i)
    {
        if (!mask[i])
        {
            // The entry is only forgotten; the runtime is not asked to unload the image.
            if (i < m_ScriptImages.size())
                m_ScriptImages[i] = nullptr;
            continue;
        }
        // The list grows just as far as the highest set bit needs, with null for the gaps. The
        // mask { 1, 0, 1, 0, 1 } takes an empty list to sizes 1, 3 and 5, leaving entries 1 and 3
        // null.
        if (m_ScriptImages.size() <= i)
            m_ScriptImages.resize(i + 1, nullptr);
        // The engine assembly loads once per process.
        if (i <= kReservedAssembly && m_ScriptImages[i] != nullptr)
            continue;

        // The relative path serves the messages and always begins with "Managed", whatever folder
        // the file is really read from. The absolute path below is the one that is opened.
        const KorvaStr relativePath = JoinPath(KorvaStr(kManagedFolderName), m_AssemblyNames[i]);
        // Cleared before the attempt, so every way of failing below leaves null and not the image
        // of an earlier load.
        m_ScriptImages[i] = nullptr;
        const KorvaStr absolutePath = ToAbsolutePath(GetAssemblyPath((int)i));
        if (i <= kReservedAssembly)
            engineLoadAttempted = true;

        bool failed = true;
        FileBytes bytes;
        std::string corruption;
        // The name is judged first in the chain, so a refused name never reaches the file system.
        // Each later branch relies on the ones before it: the validator gets bytes that were read
        // and are not empty, and the runtime gets bytes that the validator accepted.
        const char* refusal = RefusedAssemblyNameReason(m_AssemblyNames[i]);
        if (refusal != nullptr)
            ErrorString(Format("The assembly name \"%s\" is refused: %s.", m_AssemblyNames[i].c_str(), refusal));
        else if (!ReadWholeFile(absolutePath, bytes) || bytes.empty())
            printf_console("Failed loading assembly %s: the file is missing, empty or not a file\n", relativePath.c_str());
        else if (!ValidateAssemblyImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), corruption))
            printf_console("Failed loading assembly %s: the file is corrupt: %s\n", relativePath.c_str(), corruption.c_str());
        else
        {
            MonoImageOpenStatus status = MONO_IMAGE_OK;
            // The third argument, 1, asks the runtime to copy the data. It is needed because bytes
            // is destroyed at the end of this pass while the image lives on.
            MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), (uint32_t)bytes.size(), 1, &status, 0, absolutePath.c_str());
            if (status != MONO_IMAGE_OK || image == nullptr)
            {
                printf_console("Failed loading assembly %s: %s\n", relativePath.c_str(), mono_image_strerror(status));
            }
            else
            {
                // Debug symbols are optional and sit beside the assembly with ".mdb" added to the
                // full name, as in "GameScripts.dll.mdb". If they are missing or empty, the
                // assembly still loads.
                FileBytes symbols;
                if (ReadWholeFile(absolutePath + ".mdb", symbols) && !symbols.empty())
                    mono_debug_open_image_from_memory(image, reinterpret_cast<const mono_byte*>(symbols.data()), (int)symbols.size());

                printf_console("Loading %s into Korva Child Domain\n", absolutePath.c_str());
                MonoAssembly* assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, 0);
                // The assembly holds its own reference to the image.
                InScriptRunningState([&] { mono_image_close(image); });
                if (status != MONO_IMAGE_OK || assembly == nullptr)
                {
                    printf_console("Failed loading assembly '%s': %s\n", relativePath.c_str(), mono_image_strerror(status));
                }
                else
                {
                    // The image is asked of the assembly, since this function's own reference to
                    // the opened one was given up above. Look-ups by image compare this pointer.
                    m_ScriptImages[i] = mono_assembly_get_image(assembly);
                    failed = false;
                }
            }
        }
        if (failed)
        {
            // Written after the specific reason, once for each assembly that failed. The loop then
            // goes on, so one broken assembly does not keep the later ones from loading.
            const std::string message = "Loading script assembly \"" + std::string(relativePath.c_str()) + "\" failed!";
            DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kAssetImportError | kLog, GetInstanceID());
            anyFailed = true;
        }
    }

    // Runs the engine's managed start-up only in a call that tried to load it, and after the whole
    // loop, so assemblies in the same mask are loaded by then. A missing class or Init method is
    // passed over, and an exception is logged without changing the result.
    if (engineLoadAttempted && !m_ScriptImages.empty() && m_ScriptImages[kEngineAssembly] != nullptr)
    {
        MonoClass* initializer = ClassInImage(m_ScriptImages[kEngineAssembly], "KorvaEngine", "ClassLibraryInitializer");
        MonoMethod* init = initializer != nullptr ? mono_class_get_method_from_name(initializer, "Init", 0) : nullptr;
        if (init != nullptr)
        {
            MonoException* exception = nullptr;
            InvokeMonoMethodChecked(init, nullptr, nullptr, &exception);
            if (exception != nullptr)
                Scripting::LogException(exception, 0);
        }
    }
    return anyFailed;
}

// Covers only entries 0 and 1. With load true it is { true, false } and loads the engine alone;
// with false it is { false, false }, which makes LoadAssemblies empty both entries.
MonoManager::AssemblyMask MonoManager::GetSystemAssemblyMask(bool load) const
{
    AssemblyMask mask(2, false);
    mask[kEngineAssembly] = load;
    return mask;
}

MonoManager::AssemblyMask MonoManager::GetAvailableDllAssemblyMask() const
{
    // The engine bit is set without looking for its file, so a missing engine assembly is reported
    // as a failure instead of being skipped. The reserved bit stays clear, and a game assembly
    // without a file is left out quietly.
    AssemblyMask mask(m_AssemblyNames.size(), false);
    if (!mask.empty())
        mask[kEngineAssembly] = true;
    // A refused name is left set, so that loading reports it.
    for (size_t i = kFirstGameAssembly; i < m_AssemblyNames.size(); ++i)
        mask[i] = RefusedAssemblyNameReason(m_AssemblyNames[i]) != nullptr || IsFileCreated(GetAssemblyPath((int)i));
    return mask;
}

int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    // Null has to be turned away here, because entries that are not loaded are null and the first
    // of them would match.
    if (image == nullptr)
        return -1;
    for (size_t i = 0; i < m_ScriptImages.size(); ++i)
    {
        if (m_ScriptImages[i] == image)
            return (int)i;
    }
    return -1;
}

KorvaStr MonoManager::GetAssemblyIdentifierFromImage(MonoImage* image) const
{
    const int index = GetAssemblyIndexFromImage(image);
    // The image list can be longer than the name list, since it does not shrink when a shorter
    // list of names is set, so the index is checked against the names as well.
    if (index < 0 || index >= (int)m_AssemblyNames.size())
        return KorvaStr();
    return m_AssemblyNames[index];
}

int MonoManager::GetAssemblyIndexFromAssemblyName(const KorvaStr& name) const
{
    // The comparison is exact, including case and any folder part of the listed name.
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i] == name)
            return (int)i;
    }
    return -1;
}

MonoAssembly* MonoManager::GetAssembly(int index) const
{
    if (index < 0 || index >= (int)m_ScriptImages.size() || m_ScriptImages[index] == nullptr)
        return nullptr;
    return mono_image_get_assembly(m_ScriptImages[index]);
}

KorvaStr MonoManager::GetAssemblyPath(int index) const
{
    if (index < 0 || index >= (int)m_AssemblyNames.size())
        return KorvaStr();
    // The name is joined as it is, without the check for refused names; LoadAssemblies makes that
    // check before it opens the path.
    return JoinPath(ManagedFolder(), m_AssemblyNames[index]);
}

void MonoManager::ConvertVersion1AssemblyNames(AssemblyNames& names, const CustomDllSet& customDlls)
{
    // The first two entries become the engine and the empty reserved slot, whatever they held; a
    // shorter list is left as it is. This precedes the search below, so a custom DLL whose name
    // was just overwritten is appended again: { X, Y } with { Y, Z } becomes { KorvaEngine.dll,
    // "", Y, Z }, the additions in the set's sorted order.
    if (names.size() >= 2)
    {
        names[kEngineAssembly] = kEngineAssemblyName;
        names[kReservedAssembly].clear();
    }
    for (const KorvaStr& dll : customDlls)
    {
        if (std::find(names.begin(), names.end(), dll) == names.end())
            names.push_back(dll);
    }
}

MonoClass* MonoManager::GetMonoClass(const char* className, const char* namespaze) const
{
    if (className == nullptr)
        return nullptr;
    const char* space = namespaze != nullptr ? namespaze : "";
    // The core library is searched first, then the images in load order, and the first match wins.
    // A game class with the same namespace and name as a core class is therefore not found this
    // way.
    if (MonoClass* klass = ClassInImage(mono_get_corlib(), space, className))
        return klass;
    for (MonoImage* image : m_ScriptImages)
    {
        if (MonoClass* klass = ClassInImage(image, space, className))
            return klass;
    }
    return nullptr;
}

MonoClass* MonoManager::GetMonoClassCaseInsensitive(const char* className, const char* namespaze) const
{
    if (className == nullptr)
        return nullptr;
    // Unlike GetMonoClass, this does not search the core library, so "string" in "system" finds
    // nothing unless a loaded assembly has such a class.
    for (MonoImage* image : m_ScriptImages)
    {
        if (image == nullptr)
            continue;
        MonoClass* klass = InScriptRunningState([&] { return mono_class_from_name_case(image, namespaze != nullptr ? namespaze : "", className); });
        if (klass != nullptr)
            return klass;
    }
    return nullptr;
}

MonoClass* MonoManager::GetMonoClassWithAssemblyName(const char* className, const char* namespaze, const char* assemblyName) const
{
    if (className == nullptr || assemblyName == nullptr)
        return nullptr;
    MonoImage* image = nullptr;
    const int index = GetAssemblyIndexFromAssemblyName(KorvaStr(assemblyName));
    // A name from the list is settled by the list alone: if its assembly is not loaded the answer
    // is null, with no search among the runtime's other assemblies.
    if (index >= 0)
    {
        if (index >= (int)m_ScriptImages.size())
            return nullptr;
        image = m_ScriptImages[index];
    }
    else
    {
        // A library that the game's assemblies reference, loaded by the runtime itself.
        MonoAssemblyName* parsedName = mono_assembly_name_new(assemblyName);
        if (parsedName != nullptr)
        {
            if (MonoAssembly* assembly = mono_assembly_loaded(parsedName))
                image = mono_assembly_get_image(assembly);
            // The first call frees the strings inside the name and the second frees the structure
            // itself, so both are needed.
            mono_assembly_name_free(parsedName);
            mono_free(parsedName);
        }
    }
    return ClassInImage(image, namespaze != nullptr ? namespaze : "", className);
}

MonoClass* MonoManager::GetBuiltinMonoClass(const char* className, bool optional) const
{
    MonoClass* klass = nullptr;
    if (!m_ScriptImages.empty())
        klass = ClassInImage(m_ScriptImages[kEngineAssembly], "KorvaEngine", className);
    // The look-up covers only the engine image and the "KorvaEngine" namespace. A caller that can
    // do without the class passes optional to keep the log quiet; null is returned either way.
    if (klass == nullptr && !optional)
    {
        const std::string message = std::string("Mono Class ") + (className != nullptr ? className : "")
            + " couldn't be found! This might lead to random crashes later on!";
        ErrorString(message);
    }
    return klass;
}

BackendNativeType MonoManager::NativeTypeFor(const char* namespaze, const char* className)
{
    // The two parameters change places here. Both are plain strings, so the compiler would not
    // notice a mix-up.
    return GetMonoClass(className, namespaze);
}

ScriptingTypePtr MonoManager::Provide(BackendNativeType nativeType)
{
    // The class pointer itself serves as the scripting type. Nothing is allocated for it, which is
    // why Release has nothing to do.
    return nativeType;
}

void MonoManager::Release(ScriptingTypePtr) {}

void MonoManager::RebuildClassIDToScriptingClass()
{
    // The base class has to fill its map first, as the loop below reads it through
    // ClassIDToScriptingClass.
    ScriptingManager::RebuildClassIDToScriptingClass();
    const int classCount = (int)GetClassIDTableSize();
    // Every entry is reset to null, so an ID without a script class, or a rebuild without a
    // current domain, leaves null and not an old vtable.
    m_ClassIDToVTable.assign((size_t)classCount, nullptr);
    gClassIDToVTable = &m_ClassIDToVTable;
    MonoDomain* domain = mono_domain_get();
    for (int classID = 0; classID < classCount; ++classID)
    {
        MonoClass* klass = ClassIDToScriptingClass(classID);
        if (klass != nullptr && domain != nullptr)
            m_ClassIDToVTable[classID] = mono_class_vtable(domain, klass);
    }
}

MonoVTable* MonoManager::GetVTableForClassID(int classID) const
{
    // The sign is tested before the cast, because a negative ID would turn into a huge unsigned
    // number.
    if (classID < 0 || (size_t)classID >= m_ClassIDToVTable.size())
        return nullptr;
    return m_ClassIDToVTable[classID];
}

void MonoManager::RebuildCommonMonoClasses()
{
    FillCommonScriptingClasses(m_CommonScriptingClasses);
    ScriptingMethodPtr setProjectFolderMethod = m_CommonScriptingClasses.setProjectFolder;
    MonoMethod* setProjectFolder = setProjectFolderMethod != nullptr ? setProjectFolderMethod->monoMethod : nullptr;
    if (setProjectFolder == nullptr)
        return;
    // The managed side is given the folder with a slash at its end: "/games/demo" is passed as
    // "/games/demo/". An empty folder stays empty, since a slash alone would name the root.
    std::string folder = CurrentFolder();
    if (!folder.empty())
        folder += "/";
    // The runtime takes an array of argument pointers, and for a reference type such as a string
    // the entry is the object itself, not the address of a variable holding it.
    void* arguments[1] = { MonoStringNew(folder) };
    MonoException* exception = nullptr;
    InvokeMonoMethodChecked(setProjectFolder, nullptr, arguments, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
}

IMPLEMENT_CLASS(MonoManager)
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

IMPLEMENT_REGISTER_CLASS(MonoManager, nullptr, nullptr, nullptr)
