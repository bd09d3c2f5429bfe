// A legacy particle emitted by script code, drawn by a camera on the OpenGL device and read back:
// the red of the emission record shows where the particle lands.
#include "bindings/Graphics/RenderingScriptsTestUtility.h"
#include "bindings/BindingTestEnvironment.h"

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Particles/LegacyParticleGLTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

// A namespace of the file's own: the test files of the folder share a unit.
namespace ParticleBindingsGLTests
{
namespace
{
// The vertex colour alone, both faces.
const char kVertexColourShader[] = "Shader \"Test/ScriptParticle\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { "
                                   "Pass { Cull Off ZWrite Off Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
                                   "#ifdef VERTEX\nvarying vec4 tint;\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; tint = gl_Color; }\n#endif\n"
                                   "#ifdef FRAGMENT\nvarying vec4 tint;\nvoid main() { gl_FragColor = tint; }\n#endif\n"
                                   "\" } } } } }";

// The frame fixture clears every class and the object registry when it ends; the binding tests
// that follow need the engine the test program started, so it is started again.
class ParticleBindingsGL : public LegacyParticleGLTest
{
protected:
    void TearDown() override
    {
        const bool started = !m_Skipped;
        LegacyParticleGLTest::TearDown();
        if (started)
            BindingTestEnvironment::RestartEngine();
    }
};
}

TEST_F(ParticleBindingsGL, AParticleEmittedByAScriptDrawsInItsColourWhereItLands)
{
    Camera* camera = MakeCamera();
    Korva::Material* material = MakeTexturedMaterial(kVertexColourShader, MakeWhiteTexture());
    EllipsoidParticleEmitter* emitter = EmitterOf(*MakeEffectComponents("Effect", kParticleBillboard, material));

    // Emitted at (0.8, -0.5, 4), size 0.8, and stepped once by the script.
    Vector3f at(0.8f, -0.5f, 4.0f);
    RenderingScripts::Call("ParticleCases", "EmitRedAndStep", { Scripting::ScriptingWrapperFor(emitter), &at });
    ASSERT_EQ(1, emitter->GetParticleCount());

    const std::vector<uint8_t> frame = RenderAndReadFrame();
    ASSERT_EQ((size_t)kSize * kSize * 4, frame.size());
    const Vector3f centre = ToPixels(*camera, at);
    const uint8_t* pixel = &frame[((size_t)centre.y * kSize + (size_t)centre.x) * 4];
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(0, pixel[2]);
    // The mirrored place stays the clear colour.
    const Vector3f elsewhere = ToPixels(*camera, Vector3f(-0.8f, 0.5f, 4.0f));
    const uint8_t* background = &frame[((size_t)elsewhere.y * kSize + (size_t)elsewhere.x) * 4];
    EXPECT_EQ(0, background[0]);
}
}
