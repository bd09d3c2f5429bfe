// The test fixture of renderers drawn through meshes on the OpenGL device: the mesh test's device
// with the engine's classes started for renderers, and the objects the test makes. A derived
// TearDown destroys what it made (m_Made) and stops the classes while the device lives.
#pragma once

#include "Runtime/Camera/TestSceneObjects.h"
#include "Runtime/Filters/RendererClassesTestSetup.h"
#include "Runtime/GfxDevice/opengl/MeshGLTestFixture.h"

class RendererGLTest : public MeshGLTest
{
protected:
    // A derived SetUp goes on only when this one started the classes.
    void SetUp() override
    {
        MeshGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        StartRendererClassesForTest();
        m_ClassesStarted = true;
    }

    template<class T>
    T* Make(int classID)
    {
        return m_Made.Make<T>(classID);
    }

    bool ClassesStarted() const { return m_ClassesStarted; }

    TestSceneObjects m_Made;

private:
    bool m_ClassesStarted = false;
};
