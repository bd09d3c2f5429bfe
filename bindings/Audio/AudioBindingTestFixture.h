// Test support for the audio binding tests: an audio manager mixing into the test device of
// AudioTestSupport.h, game objects with audio components and clips made for the test (all
// destroyed after it), wrappers, and calls into the audio test scripts ("AudioBindingScripts.dll")
// with their results as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/BindingTestEnvironment.h"

class AudioBindingFixture : public testing::Test, public AudioManagerOnTestDevice
{
protected:
    void SetUp() override
    {
        InstallTestDevice();
        StartManager(StoredAudioSettings());
    }

    void TearDown() override
    {
        // Components and clips leave before the manager, which releases the kit.
        for (int id : m_GameObjects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object, true);
        for (int id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_GameObjects.clear();
        m_Assets.clear();
        RemoveTestDevice();
    }

    template<class T>
    static T* Produce(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        object->Reset();
        return object;
    }

    // An active game object with a Transform and a component of the class.
    template<class T>
    T* MakeComponent(int classID, const char* name = "audio")
    {
        Korva::GameObject* gameObject = Produce<Korva::GameObject>(kGameObjectClassID);
        gameObject->SetName(name);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        gameObject->AddComponentInternal(Produce<Transform>(kTransformClassID));
        T* component = Produce<T>(classID);
        gameObject->AddComponentInternal(component);
        gameObject->Activate();
        return component;
    }

    // An asset made for the test and destroyed after it, unless the test destroys it first.
    template<class T>
    T* MakeAsset(int classID)
    {
        T* asset = Produce<T>(classID);
        m_Assets.push_back(asset->GetInstanceID());
        return asset;
    }

    // A clip of 16-bit samples (channels interleaved) at the device's rate. One kept compressed in
    // memory keeps its bytes (a WAV streams from them), and so is made again when the kit restarts.
    AudioClip* MakeClip(const std::vector<int16_t>& samples, int channels = 1, int loadType = AudioClip::kDecompressOnLoad)
    {
        AudioClip* clip = MakeAsset<AudioClip>(kAudioClipClassID);
        const std::vector<uint8_t> wave = MakeWav16(samples, channels, kRate);
        EXPECT_TRUE(clip->SetAudioData(wave.data(), (uint32_t)wave.size(), false, false, loadType, false, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_NONE));
        return clip;
    }

    static MonoObject* WrapperOf(Object* object) { return Scripting::ScriptingWrapperFor(object); }

    // A static method of the audio test scripts; an exception that escapes fails the test.
    static MonoObject* Call(const char* className, const char* method, std::vector<void*> arguments = {})
    {
        static MonoImage* s_Image = MonoTestEnvironment::OpenTestImage("AudioBindingScripts.dll");
        MonoClass* klass = s_Image != nullptr ? mono_class_from_name(s_Image, "AudioBindingScripts", className) : nullptr;
        return CallScriptCase(klass, className, method, std::move(arguments));
    }

    static std::string CallText(const char* className, const char* method, std::vector<void*> arguments = {})
    {
        return MonoStringToCpp(reinterpret_cast<MonoString*>(Call(className, method, std::move(arguments))));
    }

    static int CallInt(const char* className, const char* method, std::vector<void*> arguments = {})
    {
        MonoObject* boxed = Call(className, method, std::move(arguments));
        return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -1;
    }

    std::vector<int> m_GameObjects;
    std::vector<int> m_Assets;
};
