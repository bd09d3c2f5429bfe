// Script code for compute shaders and compute buffers: kernels by name, constant values, texture
// and buffer bindings, dispatches, and buffers made, filled, read, counted and released.
using System;
using KorvaEngine;

namespace GraphicsBindingScripts
{
    public struct LabelledValue
    {
        public string label;
        public float value;
    }

    public static class ComputeCases
    {
        public static int FindKernel(ComputeShader shader, string name)
        {
            return shader.FindKernel(name);
        }

        public static void SetFloat(ComputeShader shader, string name, float value)
        {
            shader.SetFloat(name, value);
        }

        public static void SetInt(ComputeShader shader, string name, int value)
        {
            shader.SetInt(name, value);
        }

        public static void SetVector(ComputeShader shader, string name)
        {
            shader.SetVector(name, new Vector4(1, 2, 3, 4));
        }

        // count values 10, 11, ...
        public static void SetFloats(ComputeShader shader, string name, int count)
        {
            float[] values = new float[count];
            for (int i = 0; i < count; ++i)
                values[i] = 10 + i;
            shader.SetFloats(name, values);
        }

        public static void SetInts(ComputeShader shader, string name, int count)
        {
            int[] values = new int[count];
            for (int i = 0; i < count; ++i)
                values[i] = 20 + i;
            shader.SetInts(name, values);
        }

        public static void SetNullFloats(ComputeShader shader, string name)
        {
            shader.SetFloats(name, null);
        }

        public static void Dispatch(ComputeShader shader, int kernel)
        {
            shader.Dispatch(kernel, 1, 2, 3);
        }

        public static string SetTexture(ComputeShader shader, int kernel, Texture texture)
        {
            return Results.Caught(() => shader.SetTexture(kernel, "Input", texture));
        }

        public static string SetBuffer(ComputeShader shader, int kernel, ComputeBuffer buffer)
        {
            return Results.Caught(() => shader.SetBuffer(kernel, "Points", buffer));
        }

        public static ComputeBuffer Make(int count, int stride, int type)
        {
            return new ComputeBuffer(count, stride, (ComputeBufferType)type);
        }

        public static string MakeRaised(int count, int stride)
        {
            return Results.Caught(() => new ComputeBuffer(count, stride).Release());
        }

        // "count x stride", or the exception of reading them.
        public static string Sizes(ComputeBuffer buffer)
        {
            string text = "";
            string raised = Results.Caught(() => { text = buffer.count + "x" + buffer.stride; });
            return raised == "none" ? text : raised;
        }

        public static void Release(ComputeBuffer buffer)
        {
            buffer.Release();
        }

        // The buffer's construction run again on the same script object.
        public static void InitAgain(ComputeBuffer buffer, int count, int stride)
        {
            Results.CallHidden(typeof(ComputeBuffer), "InitBuffer", null, buffer, count, stride, ComputeBufferType.Default);
        }

        public static string DestroyNull()
        {
            return Results.Caught(() => Results.CallHidden(typeof(ComputeBuffer), "DestroyBuffer", null, new object[] { null }));
        }

        static Array Values(string kind, int count)
        {
            switch (kind)
            {
                case "float": return new float[count];
                case "vector": return new Vector4[count];
                case "labelled": return new LabelledValue[count];
                case "string": return new string[count];
                case "object": return new object[count];
                case "grid": return new float[count, 2];
                default: return null;
            }
        }

        // The element size the script side claims is passed as given; the engine goes by the array.
        public static string SetData(ComputeBuffer buffer, string kind, int count, int claimedElementSize)
        {
            return Results.Caught(() => Results.CallHidden(typeof(ComputeBuffer), "InternalSetData", buffer, Values(kind, count), claimedElementSize));
        }

        public static string GetData(ComputeBuffer buffer, string kind, int count, int claimedElementSize)
        {
            return Results.Caught(() => Results.CallHidden(typeof(ComputeBuffer), "InternalGetData", buffer, Values(kind, count), claimedElementSize));
        }

        public static void SetDataTyped(ComputeBuffer buffer, int count)
        {
            buffer.SetData(new float[count]);
        }

        public static string CopyCount(ComputeBuffer source, ComputeBuffer dest, int offset)
        {
            return Results.Caught(() => ComputeBuffer.CopyCount(source, dest, offset));
        }

        // Shaders and materials take a released buffer as no buffer.
        public static string SetGlobalBuffer(string name, ComputeBuffer buffer)
        {
            return Results.Caught(() => Shader.SetGlobalBuffer(name, buffer));
        }

        public static string SetMaterialBuffer(Material material, string name, ComputeBuffer buffer)
        {
            return Results.Caught(() => material.SetBuffer(name, buffer));
        }

        public static string SetRandomWriteTarget(int index, ComputeBuffer buffer)
        {
            return Results.Caught(() => Graphics.SetRandomWriteTarget(index, buffer));
        }

        public static string DrawIndirect(ComputeBuffer buffer, int offset)
        {
            return Results.Caught(() => Graphics.DrawProceduralIndirect(MeshTopology.Points, buffer, offset));
        }
    }
}
