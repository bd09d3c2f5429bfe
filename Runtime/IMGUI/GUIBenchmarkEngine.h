// For the GUI drawing benchmarks, which share one process: the OpenGL device and what GUI drawing
// needs of the engine, started where no earlier benchmark started it.
#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/BenchmarkGLView.h"

// The device current, the engine's classes (with the GUI layer's element list), the persistent
// manager and the shader library; false without an OpenGL context.
inline bool StartGUIBenchmarkEngine()
{
    if (!BenchmarkGL::StartDevice())
        return false;
    if (Object::ClassIDToRTTI(kGUILayerClassID) == nullptr || GUILayer::ms_GUIElements == nullptr)
        StartEngineClasses();
    if (GetPersistentManagerPtr() == nullptr)
        InitPathNamePersistentManager();
    Tintcraft::InitTintcraft();
    return true;
}
