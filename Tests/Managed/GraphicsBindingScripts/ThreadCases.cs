// Every internal call of the shader, material, compute and drawing classes (or of the engine
// classes named) called on a thread of its own: each must refuse with the thread check's
// ArgumentException that names it, except the members that run anywhere, such as the property
// block's release, which the finaliser runs on its thread.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.Serialization;
using System.Threading;
using KorvaEngine;

namespace GraphicsBindingScripts
{
    public static class ThreadCases
    {
        static readonly Type[] s_Classes = { typeof(Shader), typeof(Material), typeof(ComputeShader), typeof(ComputeBuffer), typeof(Graphics), typeof(MaterialPropertyBlock) };

        static object DefaultOf(Type type)
        {
            if (type.IsByRef)
                type = type.GetElementType();
            return type.IsValueType ? Activator.CreateInstance(type) : null;
        }

        // The exception class and message of the call on another thread, "none" without one.
        static string CallOnOtherThread(MethodInfo method, object target, object[] arguments)
        {
            string outcome = null;
            Thread thread = new Thread(() =>
            {
                try
                {
                    method.Invoke(target, arguments);
                    outcome = "none";
                }
                catch (TargetInvocationException e)
                {
                    outcome = e.InnerException.GetType().Name + ":" + e.InnerException.Message;
                }
            });
            thread.Start();
            thread.Join();
            return outcome;
        }

        // "<calls> called" and the members that answered otherwise.
        public static string OffMainThread()
        {
            return OffMainThreadOf(s_Classes, s_RunAnywhere, new string[0]);
        }

        // The same for the engine classes named, separated by blanks.
        public static string OffMainThread(string classNames)
        {
            return OffMainThreadOf(Named(classNames), s_RunAnywhere, new string[0]);
        }

        // The same where the members named as "Class.member", separated by commas, must run
        // without the check.
        public static string OffMainThread(string classNames, string exempt)
        {
            return OffMainThreadOf(Named(classNames), exempt.Split(','), new string[0]);
        }

        // The same, leaving out the members named in skipped: members that run anywhere and
        // answer other calls than the check's, such as a copy made from nothing.
        public static string OffMainThread(string classNames, string exempt, string skipped)
        {
            return OffMainThreadOf(Named(classNames), exempt.Split(','), skipped.Split(','));
        }

        static readonly string[] s_RunAnywhere = { "MaterialPropertyBlock.DestroyBlock" };

        static Type[] Named(string classNames)
        {
            List<Type> classes = new List<Type>();
            foreach (string name in classNames.Split(' '))
                classes.Add(typeof(Shader).Assembly.GetType("KorvaEngine." + name, true));
            return classes.ToArray();
        }

        static string OffMainThreadOf(Type[] classes, string[] exempt, string[] skipped)
        {
            int called = 0;
            List<string> wrong = new List<string>();
            foreach (Type type in classes)
            {
                // Script objects made without their constructors, so that nothing native is made;
                // the ones that own native data are never finalised.
                object target = FormatterServices.GetUninitializedObject(type);
                GC.SuppressFinalize(target);
                foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly))
                {
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) == 0 || Array.IndexOf(skipped, type.Name + "." + method.Name) >= 0)
                        continue;
                    ParameterInfo[] parameters = method.GetParameters();
                    object[] arguments = new object[parameters.Length];
                    for (int i = 0; i < parameters.Length; ++i)
                        arguments[i] = DefaultOf(parameters[i].ParameterType);
                    string outcome = CallOnOtherThread(method, method.IsStatic ? null : target, arguments);
                    ++called;
                    bool expected = Array.IndexOf(exempt, type.Name + "." + method.Name) >= 0
                        ? outcome == "none"
                        : outcome.StartsWith("ArgumentException:" + method.Name + " can only be called from the main thread.\n");
                    if (!expected)
                        wrong.Add(type.Name + "." + method.Name + " " + outcome);
                }
            }
            return called + " called" + (wrong.Count > 0 ? "; " + string.Join("; ", wrong.ToArray()) : "");
        }
    }
}
