// Script code for drawing: a material pass set up and meshes drawn with it at once, meshes queued
// for a camera with a property block, screen textures, blits, render targets from render buffers,
// random-write targets and vertex lights.
using System;
using System.Reflection;
using KorvaEngine;

namespace GraphicsBindingScripts
{
    public static class DrawCases
    {
        public static bool SetPass(Material material, int pass)
        {
            return material.SetPass(pass);
        }

        public static void DrawNow(Mesh mesh, int submesh)
        {
            Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity, submesh);
        }

        public static void DrawNowMatrix(Mesh mesh, int submesh)
        {
            Graphics.DrawMeshNow(mesh, Matrix4x4.identity, submesh);
        }

        public static string DrawNullMeshes()
        {
            return new Results()
                .Raises("position", () => Graphics.DrawMeshNow(null, Vector3.zero, Quaternion.identity))
                .Raises("matrix", () => Graphics.DrawMeshNow(null, Matrix4x4.identity))
                .ToString();
        }

        // Queued with the block's colour, then the block changed: the draw keeps the first colour.
        public static void DrawWithBlock(Mesh mesh, Material material, Camera camera, Color colour)
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddColor("_Color", colour);
            Graphics.DrawMesh(mesh, new Vector3(0, 0, 5), Quaternion.identity, material, 0, camera, 0, block);
            block.Clear();
            block.AddColor("_Color", new Color(1, 0, 1, 1));
        }

        public static void DrawTexture(Texture texture)
        {
            Graphics.DrawTexture(new Rect(-1, -1, 2, 2), texture);
        }

        public static string Blits(Texture source, RenderTexture destination, Material material)
        {
            return new Results()
                .Raises("noMaterial", () => Graphics.Blit(source, destination, null))
                .Raises("multiTapNoMaterial", () => Graphics.BlitMultiTap(source, destination, null, new Vector2(1, 0)))
                .Raises("multiTapNoOffsets", () => Graphics.BlitMultiTap(source, destination, material))
                .Raises("multiTapNullOffsets", () => Graphics.BlitMultiTap(source, destination, material, null))
                .ToString();
        }

        public static void BlitMultiTap(Texture source, RenderTexture destination, Material material)
        {
            Graphics.BlitMultiTap(source, destination, material, new Vector2(0, 0), new Vector2(0, 0));
        }

        static readonly FieldInfo s_InstanceID = typeof(RenderBuffer).GetField("m_RenderTextureInstanceID", BindingFlags.NonPublic | BindingFlags.Instance);
        static readonly FieldInfo s_Surface = typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance);

        // A buffer of any values, as a script can forge one.
        public static RenderBuffer Buffer(int instanceID, IntPtr surface)
        {
            object boxed = new RenderBuffer();
            s_InstanceID.SetValue(boxed, instanceID);
            s_Surface.SetValue(boxed, surface);
            return (RenderBuffer)boxed;
        }

        static string Show(RenderBuffer buffer)
        {
            return s_InstanceID.GetValue(buffer) + ":" + ((IntPtr)s_Surface.GetValue(buffer)).ToInt64();
        }

        public static string ActiveBuffers()
        {
            return Show(Graphics.activeColorBuffer) + ";" + Show(Graphics.activeDepthBuffer);
        }

        public static void SetTarget(int colorID, IntPtr color, int depthID, IntPtr depth)
        {
            Graphics.SetRenderTarget(Buffer(colorID, color), Buffer(depthID, depth));
        }

        // count colour buffers, all (colorID, color).
        public static void SetTargets(int count, int colorID, IntPtr color, int depthID, IntPtr depth)
        {
            RenderBuffer[] colors = new RenderBuffer[count];
            for (int i = 0; i < count; ++i)
                colors[i] = Buffer(colorID, color);
            Graphics.SetRenderTarget(colors, Buffer(depthID, depth));
        }

        public static void SetTargetsNull()
        {
            Graphics.SetRenderTarget((RenderBuffer[])null, new RenderBuffer());
        }

        public static void SetTexture(RenderTexture texture)
        {
            Graphics.SetRenderTarget(texture);
        }

        public static string RandomWrite(RenderTexture texture)
        {
            return new Results()
                .Raises("nullTexture", () => Graphics.SetRandomWriteTarget(1, (RenderTexture)null))
                .Raises("texture", () => Graphics.SetRandomWriteTarget(2, texture))
                .Raises("nullBuffer", () => Graphics.SetRandomWriteTarget(3, (ComputeBuffer)null))
                .Raises("clear", () => Graphics.ClearRandomWriteTargets())
                .ToString();
        }

        public static string VertexLights(Light light)
        {
            return new Results()
                .Raises("lights", () => Results.CallHidden(typeof(Graphics), "SetupVertexLights", null, (object)new Light[] { null, light }))
                .Raises("nullArray", () => Results.CallHidden(typeof(Graphics), "SetupVertexLights", null, (object)null))
                .ToString();
        }
    }
}
