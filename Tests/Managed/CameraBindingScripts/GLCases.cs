// GL members as scripts call them: immediate-mode batches and refused modes, the matrix stack,
// the matrices the members load, the GPU projection, clears and plug-in events.
using System;
using KorvaEngine;

namespace CameraBindingScripts
{
    public static class GLCases
    {
        // One triangle over the left half of the view (x -1..0) in the colour.
        public static void Triangle(Color color)
        {
            GL.Begin(GL.TRIANGLES);
            GL.Color(color);
            GL.Vertex3(-1.0f, -1.0f, 0.0f);
            GL.Vertex(new Vector3(0.0f, -1.0f, 0.0f));
            GL.Vertex3(-1.0f, 1.0f, 0.0f);
            GL.End();
        }

        // The exception of each mode Begin refuses; the vertices sent before stay pending.
        public static string RefusedModes()
        {
            GL.Begin(GL.TRIANGLES);
            GL.Color(new Color(0.0f, 1.0f, 0.0f, 1.0f));
            GL.Vertex3(-1.0f, -1.0f, 0.0f);
            GL.Vertex3(0.0f, -1.0f, 0.0f);
            GL.Vertex3(-1.0f, 1.0f, 0.0f);
            Outcome outcome = new Outcome();
            foreach (int mode in new int[] { 0, 2, 3, 6 })
                outcome.Raises(mode.ToString(), () => GL.Begin(mode));
            return outcome.ToString();
        }

        // Vertices before a Begin go with it; vertices after an End are drawn by the next End with
        // the type begun last.
        public static void OutsideBeginEnd(Color discarded, Color drawn)
        {
            GL.End();
            GL.Color(discarded);
            GL.Vertex3(-1.0f, -1.0f, 0.0f);
            GL.Vertex3(0.0f, -1.0f, 0.0f);
            GL.Vertex3(-1.0f, 1.0f, 0.0f);
            GL.Begin(GL.QUADS);
            GL.End();
            GL.Color(drawn);
            GL.Vertex3(0.0f, -1.0f, 0.0f);
            GL.Vertex3(1.0f, -1.0f, 0.0f);
            GL.Vertex3(1.0f, 1.0f, 0.0f);
            GL.Vertex3(0.0f, 1.0f, 0.0f);
            GL.End();
        }

        public static void EmptyBatch()
        {
            GL.Begin(GL.LINES);
            GL.End();
        }

        public static void Push(int times)
        {
            for (int i = 0; i < times; ++i)
                GL.PushMatrix();
        }

        public static void Pop(int times)
        {
            for (int i = 0; i < times; ++i)
                GL.PopMatrix();
        }

        public static Matrix4x4 ModelView()
        {
            return GL.modelview;
        }

        public static void SetModelView(Matrix4x4 matrix)
        {
            GL.modelview = matrix;
        }

        public static void MultTwice(Matrix4x4 first, Matrix4x4 second)
        {
            GL.MultMatrix(first);
            GL.MultMatrix(second);
        }

        public static void LoadIdentity()
        {
            GL.LoadIdentity();
        }

        public static void LoadPixelMatrix()
        {
            GL.LoadPixelMatrix();
        }

        public static void LoadPixelMatrixOf(float left, float right, float bottom, float top)
        {
            GL.LoadPixelMatrix(left, right, bottom, top);
        }

        public static void LoadOrtho()
        {
            GL.LoadOrtho();
        }

        public static void LoadProjection(Matrix4x4 matrix)
        {
            GL.LoadProjectionMatrix(matrix);
        }

        public static Matrix4x4 GPUProjection(Matrix4x4 matrix, bool renderIntoTexture)
        {
            return GL.GetGPUProjectionMatrix(matrix, renderIntoTexture);
        }

        public static void Viewport(Rect pixels)
        {
            GL.Viewport(pixels);
        }

        public static void Clear(bool clearDepth, bool clearColor, Color color, float depth)
        {
            GL.Clear(clearDepth, clearColor, color, depth);
        }

        public static void InvalidateState()
        {
            GL.InvalidateState();
        }

        public static void IssuePluginEvent(int eventID)
        {
            GL.IssuePluginEvent(eventID);
        }

        // The switches read back after each is set.
        public static string Switches(bool wireframe, bool sRGBWrite)
        {
            GL.wireframe = wireframe;
            GL.sRGBWrite = sRGBWrite;
            GL.SetRevertBackfacing(wireframe);
            return new Outcome().Add("wireframe", GL.wireframe).Add("sRGBWrite", GL.sRGBWrite).ToString();
        }

        public static void TexCoords()
        {
            GL.TexCoord(new Vector3(1.0f, 2.0f, 3.0f));
            GL.TexCoord2(4.0f, 5.0f);
            GL.TexCoord3(6.0f, 7.0f, 8.0f);
            GL.MultiTexCoord2(1, 9.0f, 10.0f);
            GL.MultiTexCoord3(2, 11.0f, 12.0f, 13.0f);
            GL.MultiTexCoord(3, new Vector3(14.0f, 15.0f, 16.0f));
        }

        public static void ClearWithSkybox(Camera camera)
        {
            GL.ClearWithSkybox(true, camera);
        }
    }
}
