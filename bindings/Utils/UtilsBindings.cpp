// The internal calls of KorvaEngine.WWW: creating (plain or cached) and disposing the native
// download in the script object's first field, and reading its results as bytes, text, textures, audio, movies
// and bundles. Every member checks the main thread; a disposed download raises.
#include "bindings/Utils/UtilsBindings.h"

#include "bindings/Utils/CachingBindings.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWCached.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
typedef ScriptingObjectWithIntPtrField<WWW> ScriptWWW;

WWW& DownloadOf(ScriptWWW self)
{
    WWW* download = self.GetPtr();
    if (download == nullptr)
        Scripting::RaiseNullException("WWW class has already been disposed.");
    return *download;
}

// Raw data of a cached download is reached through its bundle only.
bool RefusesRawData(WWW& download)
{
    if (download.GetType() != WWW::kWWWTypeCached)
        return false;
    ErrorString("WWWCached data can only be accessed using the assetBundle property!");
    return true;
}

// The audio module that makes an asset of the download's data; null when the download refuses
// its raw data or no audio module is loaded.
IAudio* AudioForRawData(WWW& download)
{
    if (RefusesRawData(download))
        return nullptr;
    return GetIAudio();
}

MonoArray* NewByteArray(const uint8_t* bytes, size_t size)
{
    MonoArray* array = InScriptRunningState([&] { return mono_array_new(mono_domain_get(), mono_get_byte_class(), size); });
    if (array != nullptr && bytes != nullptr && size > 0)
        memcpy(mono_array_addr_with_size(array, 1, 0), bytes, size);
    return array;
}

void WWW_CUSTOM_DestroyWWW(ScriptWWW self, ScriptingBool cancel)
{
    // The finalizer disposes without cancelling, on the collector's thread: that release must
    // go through, or the download would never be freed.
    if (cancel)
        SCRIPTINGAPI_THREAD_CHECK("DestroyWWW");
    if (self.GetScriptingObject() == nullptr)
        return;
    WWW* download = self.GetPtr();
    self.SetPtr(nullptr);
    if (download == nullptr)
        return;
    if (cancel)
        download->Cancel();
    download->Release();
}

void WWW_CUSTOM_InitWWW(ScriptWWW self, MonoString* url, MonoArray* postData, MonoArray* headerPairs)
{
    SCRIPTINGAPI_THREAD_CHECK("InitWWW");
    WWW::WWWHeaders headers;
    const int pairCount = mono_array_length_safe(headerPairs);
    // An odd last element has no value and is left out; a later name replaces an earlier one.
    for (int i = 0; i + 1 < pairCount; i += 2)
    {
        const std::string name = MonoStringToCpp(MonoArrayStringAt(headerPairs, i));
        const std::string value = MonoStringToCpp(MonoArrayStringAt(headerPairs, i + 1));
        headers[KorvaStr(name.c_str())] = value.c_str();
    }
    const char* postBytes = nullptr;
    int postLength = -1;
    if (postData != nullptr)
    {
        postLength = (int)mono_array_length(postData);
        postBytes = mono_array_addr_with_size(postData, 1, 0);
    }
    const std::string urlText = MonoStringToCpp(url);
    self.SetPtr(WWW::Create(urlText.c_str(), postBytes, postLength, headers, false, 0, 0));
}

ScriptingBool WWW_CUSTOM_enforceWebSecurityRestrictions()
{
    SCRIPTINGAPI_THREAD_CHECK("enforceWebSecurityRestrictions");
    return 0;
}

MonoString* WWW_Get_Custom_PropResponseHeadersString(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_responseHeadersString");
    return scripting_string_new(DownloadOf(self).GetResponseHeaders());
}

MonoArray* WWW_Get_Custom_PropBytes(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_bytes");
    WWW& download = DownloadOf(self);
    if (RefusesRawData(download))
        return nullptr;
    if (!download.HasDownloadedOrMayBlock())
        return NewByteArray(nullptr, 0);
    const size_t size = download.GetSize();
    const uint8_t* data = download.GetData();
    return NewByteArray(data, data != nullptr ? size : 0);
}

int WWW_Get_Custom_PropSize(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_size");
    WWW& download = DownloadOf(self);
    return download.HasDownloadedOrMayBlock() ? (int)download.GetSize() : 0;
}

MonoString* WWW_Get_Custom_PropError(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_error");
    const char* error = DownloadOf(self).GetError();
    return error != nullptr ? scripting_string_new(error) : nullptr;
}

MonoObject* WWW_CUSTOM_GetTexture(ScriptWWW self, ScriptingBool markNonReadable)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTexture");
    WWW& download = DownloadOf(self);
    if (RefusesRawData(download))
        return nullptr;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    // An unfinished download gives the placeholder image of an empty buffer.
    if (download.HasDownloadedOrMayBlock())
        LoadMemoryBufferIntoTexture(*texture, download.GetData(), download.GetSize(), kLoadImageUncompressed, markNonReadable != 0);
    else
        LoadMemoryBufferIntoTexture(*texture, nullptr, 0, kLoadImageUncompressed, false);
    return Scripting::ScriptingWrapperFor(texture);
}

MonoObject* WWW_CUSTOM_GetAudioClip(ScriptWWW self, ScriptingBool threeD, ScriptingBool stream, int audioType)
{
    SCRIPTINGAPI_THREAD_CHECK("GetAudioClip");
    WWW& download = DownloadOf(self);
    IAudio* audio = AudioForRawData(download);
    if (audio == nullptr)
        return nullptr;
    return Scripting::ScriptingWrapperFor(reinterpret_cast<Object*>(audio->CreateAudioClipFromWWW(download, threeD != 0, stream != 0, audioType)));
}

MonoObject* WWW_Get_Custom_PropMovie(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_movie");
    WWW& download = DownloadOf(self);
    IAudio* audio = AudioForRawData(download);
    if (audio == nullptr)
        return nullptr;
    return Scripting::ScriptingWrapperFor(reinterpret_cast<Object*>(audio->CreateMovieTextureFromWWW(download)));
}

void WWW_CUSTOM_LoadImageIntoTexture(ScriptWWW self, ReadOnlyScriptingObjectOfType<Texture2D> texture)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadImageIntoTexture");
    WWW& download = DownloadOf(self);
    if (RefusesRawData(download) || !download.HasDownloadedOrMayBlock())
        return;
    Texture2D* target = texture.GetPtr();
    if (target == nullptr)
        Scripting::RaiseNullExceptionObject(texture.GetScriptingObject());
    const TextureFormat format = target->GetTextureFormat();
    const bool dxt = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    LoadMemoryBufferIntoTexture(*target, download.GetData(), download.GetSize(), dxt ? kLoadImageDXTCompressDithered : kLoadImageUncompressed, false);
}

ScriptingBool WWW_Get_Custom_PropIsDone(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isDone");
    return DownloadOf(self).IsDone() ? 1 : 0;
}

MonoString* WWW_CUSTOM_GetURL(MonoString* url)
{
    SCRIPTINGAPI_THREAD_CHECK("GetURL");
    const std::string urlText = MonoStringToCpp(url);
    WWW* download = WWW::Create(urlText.c_str(), nullptr, -1, WWW::WWWHeaders(), false, 0, 0);
    MonoString* body = nullptr;
    if (download->HasDownloadedOrMayBlock())
    {
        const size_t size = download->GetSize();
        const uint8_t* data = download->GetData();
        body = scripting_string_new(data != nullptr ? reinterpret_cast<const char*>(data) : "", data != nullptr ? size : 0);
    }
    else
        body = scripting_string_new("");
    download->Release();
    return body;
}

float WWW_Get_Custom_PropProgress(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_progress");
    return DownloadOf(self).GetProgress();
}

float WWW_Get_Custom_PropUploadProgress(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_uploadProgress");
    return DownloadOf(self).GetUploadProgress();
}

int WWW_Get_Custom_PropBytesDownloaded(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_bytesDownloaded");
    WWW& download = DownloadOf(self);
    if (RefusesRawData(download))
        return 0;
    return (int)download.GetSize();
}

void WWW_CUSTOM_LoadKorvaWeb(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadKorvaWeb");
    WWW& download = DownloadOf(self);
    if (download.HasDownloadedOrMayBlock())
        LogString(Format("Requested loading korva web file %s. This will only be loaded in the web player.", download.GetUrl()));
}

MonoObject* WWW_Get_Custom_PropOggVorbis(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_oggVorbis");
    WWW& download = DownloadOf(self);
    IAudio* audio = AudioForRawData(download);
    if (audio == nullptr)
        return nullptr;
    if (!audio->IsFormatSupportedByPlatform("ogg"))
    {
        ErrorString("Streaming of 'ogg' on this platform is not supported");
        return nullptr;
    }
    if (!download.HasDownloadedOrMayBlock())
        return nullptr;
    return Scripting::ScriptingWrapperFor(reinterpret_cast<Object*>(audio->CreateAudioClipOGGFromWWW(download)));
}

MonoString* WWW_Get_Custom_PropUrl(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_url");
    return scripting_string_new(DownloadOf(self).GetUrl());
}

MonoObject* WWW_Get_Custom_PropAssetBundle(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_assetBundle");
    return Scripting::ScriptingWrapperFor(ExtractAssetBundle(DownloadOf(self)));
}

int WWW_Get_Custom_PropThreadPriority(ScriptWWW self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_threadPriority");
    return (int)DownloadOf(self).GetThreadPriority();
}

void WWW_Set_Custom_PropThreadPriority(ScriptWWW self, int priority)
{
    SCRIPTINGAPI_THREAD_CHECK("set_threadPriority");
    DownloadOf(self).SetThreadPriority((ThreadPriority)priority);
}

void WWW_CUSTOM_WWW(ScriptWWW self, MonoString* url, int version, uint32_t crc)
{
    SCRIPTINGAPI_THREAD_CHECK(".ctor");
    const std::string urlText = MonoStringToCpp(url);
    self.SetPtr(KORVA_NEW(WWWCached, kMemCurl)(urlText.c_str(), version, crc));
}

const char* const s_KorvaEngineWWW_IcallNames[] = {
    "KorvaEngine.WWW::DestroyWWW",
    "KorvaEngine.WWW::InitWWW",
    "KorvaEngine.WWW::enforceWebSecurityRestrictions",
    "KorvaEngine.WWW::get_responseHeadersString",
    "KorvaEngine.WWW::get_bytes",
    "KorvaEngine.WWW::get_size",
    "KorvaEngine.WWW::get_error",
    "KorvaEngine.WWW::GetTexture",
    "KorvaEngine.WWW::GetAudioClip",
    "KorvaEngine.WWW::get_movie",
    "KorvaEngine.WWW::LoadImageIntoTexture",
    "KorvaEngine.WWW::get_isDone",
    "KorvaEngine.WWW::GetURL",
    "KorvaEngine.WWW::get_progress",
    "KorvaEngine.WWW::get_uploadProgress",
    "KorvaEngine.WWW::get_bytesDownloaded",
    "KorvaEngine.WWW::LoadKorvaWeb",
    "KorvaEngine.WWW::get_oggVorbis",
    "KorvaEngine.WWW::get_url",
    "KorvaEngine.WWW::get_assetBundle",
    "KorvaEngine.WWW::get_threadPriority",
    "KorvaEngine.WWW::set_threadPriority",
    "KorvaEngine.WWW::.ctor",
};

const void* const s_KorvaEngineWWW_IcallFuncs[] = {
    reinterpret_cast<const void*>(&WWW_CUSTOM_DestroyWWW),
    reinterpret_cast<const void*>(&WWW_CUSTOM_InitWWW),
    reinterpret_cast<const void*>(&WWW_CUSTOM_enforceWebSecurityRestrictions),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropResponseHeadersString),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropBytes),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropSize),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropError),
    reinterpret_cast<const void*>(&WWW_CUSTOM_GetTexture),
    reinterpret_cast<const void*>(&WWW_CUSTOM_GetAudioClip),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropMovie),
    reinterpret_cast<const void*>(&WWW_CUSTOM_LoadImageIntoTexture),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropIsDone),
    reinterpret_cast<const void*>(&WWW_CUSTOM_GetURL),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropProgress),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropUploadProgress),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropBytesDownloaded),
    reinterpret_cast<const void*>(&WWW_CUSTOM_LoadKorvaWeb),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropOggVorbis),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropUrl),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropAssetBundle),
    reinterpret_cast<const void*>(&WWW_Get_Custom_PropThreadPriority),
    reinterpret_cast<const void*>(&WWW_Set_Custom_PropThreadPriority),
    reinterpret_cast<const void*>(&WWW_CUSTOM_WWW),
};
}

void ExportUtils()
{
    AddInternalCalls(s_KorvaEngineWWW_IcallNames, s_KorvaEngineWWW_IcallFuncs);
    RegisterCachingBindings();
}
