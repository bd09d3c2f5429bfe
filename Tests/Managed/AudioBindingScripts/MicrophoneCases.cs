// Script code for Microphone: the device list, recordings started by device name, their state
// and the device's frequency range.
using KorvaEngine;

namespace AudioBindingScripts
{
    public static class MicrophoneCases
    {
        public static string Devices()
        {
            string[] devices = Microphone.devices;
            return devices == null ? "null" : devices.Length + ":" + string.Join("|", devices);
        }

        public static string Record(string device, int seconds, int frequency)
        {
            AudioClip clip = Microphone.Start(device, false, seconds, frequency);
            if (clip == null)
                return "null";
            int minimum, maximum;
            Microphone.GetDeviceCaps(device, out minimum, out maximum);
            // An empty name is the first device.
            string result = Text.Pairs("clip", clip, "samples", clip.samples, "recording", Microphone.IsRecording(device),
                "first", Microphone.IsRecording(""), "range", minimum + ".." + maximum);
            Microphone.End(device);
            result += ";" + Text.Pairs("afterEnd", Microphone.IsRecording(device), "kept", clip);
            Object.DestroyImmediate(clip);
            return result;
        }
    }
}
