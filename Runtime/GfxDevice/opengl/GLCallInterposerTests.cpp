// The test program's GL call counter (its entry points are defined here, once for the program)
// and a check that it counts only while recording.
#include "Runtime/GfxDevice/opengl/GLCallInterposer.h"

#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"

class GLCallLogGL : public GfxDeviceGLTest
{
};

TEST_F(GLCallLogGL, CountsTheCallsMadeWhileRecordingByName)
{
    glEnable(GL_BLEND);
    GLCallLog::Start();
    glEnable(GL_BLEND);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    GLCallLog::Stop();
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(GLCallLog::Count("glEnable"), 2);
    EXPECT_EQ(GLCallLog::Count("glDisable"), 1);
    EXPECT_EQ(GLCallLog::Total(), 3);
    // The calls still reach GL.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}
