// Script code that the input binding tests call: every internal call of Input, Touch, Gyroscope,
// LocationService and Compass reached by reflection (for the thread check and the count), and the
// public members the way game scripts use them.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using KorvaEngine;

namespace ServiceBindingScripts
{
    public static class InputCases
    {
        static readonly Type[] kInputTypes = { typeof(Touch), typeof(Gyroscope), typeof(LocationService), typeof(Compass), typeof(Input) };

        static List<MethodInfo> InternalCalls()
        {
            var calls = new List<MethodInfo>();
            foreach (Type type in kInputTypes)
            {
                const BindingFlags all = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
                foreach (MethodInfo method in type.GetMethods(all))
                {
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        calls.Add(method);
                }
            }
            return calls;
        }

        static object DefaultOf(Type type)
        {
            if (type.IsByRef)
                type = type.GetElementType();
            if (type == typeof(string))
                return "space";
            return type.IsValueType ? Activator.CreateInstance(type) : null;
        }

        // "Type::member: result" for every internal call, or the exception's type and message.
        public static string[] CallEveryInternalCall()
        {
            var results = new List<string>();
            foreach (MethodInfo method in InternalCalls())
            {
                ParameterInfo[] parameters = method.GetParameters();
                object[] arguments = new object[parameters.Length];
                for (int i = 0; i < parameters.Length; ++i)
                    arguments[i] = DefaultOf(parameters[i].ParameterType);
                object target = method.IsStatic ? null : Activator.CreateInstance(method.DeclaringType);
                string name = method.DeclaringType.Name + "::" + method.Name + ": ";
                try
                {
                    object result = method.Invoke(target, arguments);
                    results.Add(name + (result == null ? "null" : result.ToString()));
                }
                catch (TargetInvocationException e)
                {
                    results.Add(name + e.InnerException.GetType().FullName + ": " + e.InnerException.Message);
                }
            }
            return results.ToArray();
        }

        static string Raised(Action action)
        {
            try
            {
                action();
                return "";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ": " + e.Message;
            }
        }

        // The key tests by code and name: results as 0 and 1, raises as their messages.
        public static string[] Keys(int code, string name)
        {
            return new string[] {
                Raised(() => { if (Input.GetKey((KeyCode)code)) throw new Exception("held"); }),
                Raised(() => { if (Input.GetKeyDown((KeyCode)code)) throw new Exception("down"); }),
                Raised(() => { if (Input.GetKeyUp((KeyCode)code)) throw new Exception("up"); }),
                Raised(() => { if (Input.GetKey(name)) throw new Exception("held"); }),
                Raised(() => { if (Input.GetKeyDown(name)) throw new Exception("down"); }),
                Raised(() => { if (Input.GetKeyUp(name)) throw new Exception("up"); }),
            };
        }

        public static string[] MouseButton(int button)
        {
            return new string[] {
                Raised(() => { if (Input.GetMouseButton(button)) throw new Exception("held"); }),
                Raised(() => { if (Input.GetMouseButtonDown(button)) throw new Exception("down"); }),
                Raised(() => { if (Input.GetMouseButtonUp(button)) throw new Exception("up"); }),
            };
        }

        public static float[] Axes(string name)
        {
            return new float[] { Input.GetAxis(name), Input.GetAxisRaw(name), Input.GetButton(name) ? 1 : 0,
                Input.GetButtonDown(name) ? 1 : 0, Input.GetButtonUp(name) ? 1 : 0 };
        }

        public static string[] Texts()
        {
            Vector3 mouse = Input.mousePosition;
            return new string[] { Input.inputString, Input.compositionString, mouse.x + " " + mouse.y + " " + mouse.z,
                string.Join(",", Input.GetJoystickNames()) };
        }

        public static int RoundTripCompositionMode(int mode)
        {
            Input.imeCompositionMode = (IMECompositionMode)mode;
            return (int)Input.imeCompositionMode;
        }

        public static float[] RoundTripCursorPos(float x, float y)
        {
            Input.compositionCursorPos = new Vector2(x, y);
            Vector2 back = Input.compositionCursorPos;
            return new float[] { back.x, back.y };
        }

        public static bool[] Flags(bool value)
        {
            Input.simulateMouseWithTouches = value;
            Input.eatKeyPressOnTextFieldFocus = value;
            Input.multiTouchEnabled = value;
            Input.compensateSensors = value;
            return new bool[] { Input.simulateMouseWithTouches, Input.eatKeyPressOnTextFieldFocus, Input.multiTouchEnabled,
                Input.compensateSensors, Input.mousePresent, Input.isGyroAvailable, Input.anyKey, Input.anyKeyDown, Input.imeIsSelected };
        }

        // The desktop's answers of the mobile services, flattened.
        public static float[] MobileAnswers()
        {
            var values = new List<float>();
            Gyroscope gyro = Input.gyro;
            Quaternion attitude = gyro.attitude;
            values.Add(attitude.x); values.Add(attitude.y); values.Add(attitude.z); values.Add(attitude.w);
            foreach (Vector3 v in new Vector3[] { gyro.rotationRate, gyro.rotationRateUnbiased, gyro.gravity, gyro.userAcceleration, Input.acceleration })
            {
                values.Add(v.x); values.Add(v.y); values.Add(v.z);
            }
            gyro.enabled = true;
            gyro.updateInterval = 0.5f;
            values.Add(gyro.enabled ? 1 : 0);
            values.Add(gyro.updateInterval);
            Input.location.Start(5f, 1f);
            values.Add((int)Input.location.status);
            values.Add(Input.location.isEnabledByUser ? 1 : 0);
            LocationInfo last = Input.location.lastData;
            values.Add(last.latitude); values.Add(last.longitude); values.Add(last.altitude);
            values.Add(last.horizontalAccuracy); values.Add(last.verticalAccuracy); values.Add((float)last.timestamp);
            Input.location.Stop();
            Input.compass.enabled = true;
            values.Add(Input.compass.enabled ? 1 : 0);
            values.Add(Input.compass.magneticHeading);
            values.Add(Input.compass.trueHeading);
            values.Add(Input.compass.rawVector.magnitude);
            values.Add((float)Input.compass.timestamp);
            values.Add((int)Input.deviceOrientation);
            values.Add(Input.touchCount);
            values.Add(Input.accelerationEventCount);
            values.Add(Input.touches.Length);
            values.Add(Input.accelerationEvents.Length);
            return values.ToArray();
        }

        public static string[] OutOfBounds()
        {
            return new string[] { Raised(() => Input.GetTouch(0)), Raised(() => Input.GetTouch(-1)), Raised(() => Input.GetAccelerationEvent(0)) };
        }

        public static KorvaEngine.Object WrapperAt(long address)
        {
            MethodInfo method = typeof(Touch).GetMethod("Internal_GetPtr", BindingFlags.Static | BindingFlags.NonPublic);
            return (KorvaEngine.Object)method.Invoke(null, new object[] { new IntPtr(address) });
        }

        public static void ResetAxes() { Input.ResetInputAxes(); }
    }
}
