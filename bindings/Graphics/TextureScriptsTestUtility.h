// Test support for the texture and sprite binding tests: static calls into the
// "TextureBindingScripts" assembly with any escaping exception failing the test, the engine
// object behind a returned wrapper, the errors logged, and a guard that destroys the textures,
// sprites and game objects a test made.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bindings/BindingTestEnvironment.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace TextureScripts
{
inline MonoImage* Image()
{
    return MonoTestEnvironment::TestImage("TextureBindingScripts.dll");
}

inline MonoObject* Call(const char* className, const char* method, std::vector<void*> arguments = {})
{
    MonoClass* klass = MonoTestEnvironment::TestClass(Image(), "TextureBindingScripts", className);
    return CallScriptCase(klass, className, method, std::move(arguments));
}

inline std::string CallText(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(Call(className, method, std::move(arguments))));
}

// The first lines of the entries logged as errors, in order.
inline std::vector<std::string> Errors(const LogRecorder& log)
{
    return log.ErrorLines();
}

template<class T>
T Unboxed(MonoObject* boxed)
{
    T value {};
    if (boxed != nullptr)
        memcpy(&value, mono_object_unbox(boxed), sizeof(T));
    return value;
}

// The engine object of a wrapper a script returned; null for null or a destroyed object.
template<class T>
T* EngineObject(MonoObject* wrapper)
{
    return wrapper != nullptr ? dynamic_instanceID_cast<T*>(Scripting::GetInstanceIDFromScriptingWrapper(wrapper)) : nullptr;
}

inline int CountObjects(int classID)
{
    dynamic_array<int, alignof(int)> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(classID, &found, false);
    return (int)found.size();
}

// Destroys, when it ends, every texture, sprite and game object made while it lived.
class MadeObjectsGuard
{
public:
    MadeObjectsGuard() { m_Before = Live(); }
    ~MadeObjectsGuard()
    {
        std::vector<int> made;
        for (int instanceID : Live())
            if (!std::binary_search(m_Before.begin(), m_Before.end(), instanceID))
                made.push_back(instanceID);
        // Game objects go first, with their components.
        for (int instanceID : made)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object != nullptr && object->GetClassID() == kGameObjectClassID)
                DestroyObjectHighLevel(object, true);
        }
        for (int instanceID : made)
            if (Object* object = Object::IDToPointer(instanceID))
                DestroySingleObject(object);
    }

private:
    static std::vector<int> Live()
    {
        std::vector<int> live;
        for (int classID : { kTextureClassID, kSpriteClassID, kGameObjectClassID })
        {
            dynamic_array<int, alignof(int)> found(kMemTempAlloc);
            Object::FindAllDerivedObjects(classID, &found, false);
            live.insert(live.end(), found.begin(), found.end());
        }
        std::sort(live.begin(), live.end());
        return live;
    }

    std::vector<int> m_Before;
};
}
