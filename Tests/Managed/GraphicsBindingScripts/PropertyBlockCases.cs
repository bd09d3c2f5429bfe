// Script code for material property blocks: entries kept in the order added, reads of the first
// entry of a shape, defaults for what is absent, textures by their device ID, clearing, and the
// native block made again or released twice.
using System;
using System.Runtime.Serialization;
using KorvaEngine;

namespace GraphicsBindingScripts
{
    public static class PropertyBlockCases
    {
        public static MaterialPropertyBlock Make()
        {
            return new MaterialPropertyBlock();
        }

        public static string Values()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddFloat("_Twice", 1.5f);
            block.AddFloat("_Twice", 2.5f);
            block.AddVector("_Vector", new Vector4(1, 2, 3, 4));
            Matrix4x4 matrix = Matrix4x4.TRS(new Vector3(5, 6, 7), Quaternion.identity, new Vector3(2, 3, 4));
            block.AddMatrix("_Matrix", matrix);
            return new Results()
                .Add("twice", block.GetFloat("_Twice"))
                .Add("vector", block.GetVector("_Vector"))
                .Add("matrix", block.GetMatrix("_Matrix"))
                .Add("vectorOfFloat", block.GetVector("_Twice"))
                .Add("floatOfVector", block.GetFloat("_Vector"))
                .Add("absentFloat", block.GetFloat("_Absent"))
                .Add("absentVector", block.GetVector("_Absent"))
                .Add("absentMatrix", block.GetMatrix("_Absent"))
                .ToString();
        }

        public static MaterialPropertyBlock Twice()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddFloat("_Twice", 1.5f);
            block.AddFloat("_Twice", 2.5f);
            return block;
        }

        public static string Cleared()
        {
            MaterialPropertyBlock block = Twice();
            block.Clear();
            block.AddVector("_After", new Vector4(9, 9, 9, 9));
            return new Results().Add("twice", block.GetFloat("_Twice")).Add("after", block.GetVector("_After")).ToString();
        }

        public static Color ColorRead(Color color)
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddColor("_Color", color);
            Vector4 read = block.GetVector("_Color");
            return new Color(read.x, read.y, read.z, read.w);
        }

        public static MaterialPropertyBlock WithTexture(Texture texture)
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddFloat("_MainTex", 3);
            block.AddTexture("_MainTex", texture);
            return block;
        }

        public static string TextureOf(MaterialPropertyBlock block)
        {
            return Results.Show(block.GetTexture("_MainTex")) + ";float=" + Results.Show(block.GetFloat("_MainTex"));
        }

        // A block without native data: the texture-less AddTexture only logs, the rest raise.
        public static string WithoutNativeBlock()
        {
            MaterialPropertyBlock block = (MaterialPropertyBlock)FormatterServices.GetUninitializedObject(typeof(MaterialPropertyBlock));
            GC.SuppressFinalize(block);
            return new Results()
                .Raises("nullTexture", () => block.AddTexture("_MainTex", null))
                .Raises("addFloat", () => block.AddFloat("_F", 1))
                .Raises("getMatrix", () => block.GetMatrix("_F"))
                .Raises("clear", () => block.Clear())
                .Raises("destroy", () => Results.CallHidden(typeof(MaterialPropertyBlock), "DestroyBlock", block))
                .ToString();
        }

        public static void Init(MaterialPropertyBlock block)
        {
            Results.CallHidden(typeof(MaterialPropertyBlock), "InitBlock", block);
        }

        public static string DestroyTwice(MaterialPropertyBlock block)
        {
            return new Results()
                .Raises("first", () => Results.CallHidden(typeof(MaterialPropertyBlock), "DestroyBlock", block))
                .Raises("second", () => Results.CallHidden(typeof(MaterialPropertyBlock), "DestroyBlock", block))
                .Raises("afterwards", () => block.GetFloat("_Twice"))
                .ToString();
        }
    }
}
