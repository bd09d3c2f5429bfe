// Script code for AudioSource, AudioClip, AudioListener and AudioSettings: the members that run on
// any thread and those that must not, a wrapper of another class, delayed and scheduled starts,
// refused pitches, one-shots without a clip, the retired members, sample access and the output
// settings that start the audio system again.
#pragma warning disable 618
using System;
using System.Reflection;
using KorvaEngine;

namespace AudioBindingScripts
{
    public static class SourceCases
    {
        public static string FromOtherThread(AudioSource source, MovieTexture movie)
        {
            string pause = Text.RaisedOnOtherThread(() => source.Pause());
            string volume = Text.RaisedOnOtherThread(() => source.volume = 0.5f);
            string moviePlay = Text.RaisedOnOtherThread(() => movie.Play());
            double dspTime = -1.0;
            int samples = -1, position = -1;
            string free = Text.RaisedOnOtherThread(() =>
            {
                dspTime = AudioSettings.dspTime;
                source.timeSamples = 300;
                samples = source.timeSamples;
                position = Microphone.GetPosition(null);
            });
            return Text.Pairs("pause", pause, "volume", volume, "moviePlay", moviePlay, "free", free, "dspTime", dspTime >= 0.0, "samples", samples, "position", position);
        }

        // timeSamples of a wrapper that holds only an instance ID, on another thread.
        public static string SamplesOnOtherThread(AudioSource source)
        {
            return Text.RaisedOnOtherThread(() => { int samples = source.timeSamples; });
        }

        public static string Volume(AudioSource source)
        {
            float volume = -1.0f;
            string raised = Text.Raised(() => volume = source.volume);
            return raised == "none" ? Text.Of(volume) : raised;
        }

        public static string Play(AudioSource source, long delay)
        {
            return Text.Raised(() => source.Play((ulong)delay));
        }

        public static string PlayDelayed(AudioSource source, float delay)
        {
            return Text.Raised(() => source.PlayDelayed(delay));
        }

        public static string PlayScheduled(AudioSource source, double time)
        {
            return Text.Raised(() => source.PlayScheduled(time));
        }

        public static string SetPitch(AudioSource source, float pitch)
        {
            string raised = Text.Raised(() => source.pitch = pitch);
            return Text.Pairs("raised", raised, "pitch", source.pitch);
        }

        // The source may be destroyed: a null clip asks nothing of it.
        public static string OneShotWithoutClip(AudioSource source)
        {
            return Text.Raised(() => { source.PlayOneShot(null); source.PlayOneShot(null, 0.5f); });
        }

        public static string Retired(AudioSource source)
        {
            float first = -1.0f, second = -1.0f;
            string raised = Text.Raised(() =>
            {
                first = source.minVolume;
                second = source.minVolume;
                source.maxVolume = 0.5f;
                source.rolloffFactor = 2.0f;
            });
            return Text.Pairs("raised", raised, "first", first, "second", second);
        }

        public static string ClipRoundTrip(AudioSource source, AudioClip clip)
        {
            source.clip = clip;
            string named = Text.Of(source.clip);
            source.clip = null;
            return Text.Pairs("set", named, "cleared", source.clip);
        }

        // Fills an array of the given length with 7 and reads the clip into it from frame 0.
        public static float[] GetData(AudioClip clip, int length)
        {
            float[] data = new float[length];
            for (int i = 0; i < length; ++i)
                data[i] = 7.0f;
            clip.GetData(data, 0);
            return data;
        }

        public static string SetData(AudioClip clip, float[] data, int offset)
        {
            return Text.Raised(() => clip.SetData(data, offset));
        }

        public static string NullArrays(AudioClip clip, AudioSource source)
        {
            return Text.Raised(() =>
            {
                clip.GetData(null, 0);
                clip.SetData(null, 0);
                source.GetOutputData(0, 0);
            });
        }

        // A clip as Construct_Internal leaves it, before Init_Internal: no channels.
        public static string DataOfAnEmptyClip()
        {
            MethodInfo construct = typeof(AudioClip).GetMethod("Construct_Internal", BindingFlags.NonPublic | BindingFlags.Static);
            AudioClip clip = (AudioClip)construct.Invoke(null, null);
            float[] data = new float[] { 7.0f, 7.0f };
            string raised = Text.Raised(() => { clip.GetData(data, 0); clip.SetData(data, 0); });
            string result = Text.Pairs("raised", raised, "channels", clip.channels, "first", data[0], "samples", clip.samples);
            KorvaEngine.Object.DestroyImmediate(clip);
            return result;
        }

        public static string CreateClip(string name, int frames, int channels, int frequency)
        {
            AudioClip clip = null;
            string raised = Text.Raised(() => clip = AudioClip.Create(name, frames, channels, frequency, false, false));
            if (raised != "none")
                return raised;
            clip.SetData(new float[] { 0.5f, -0.25f }, 0);
            float[] back = new float[2];
            clip.GetData(back, 0);
            string result = Text.Pairs("name", clip.name, "samples", clip.samples, "channels", clip.channels, "frequency", clip.frequency,
                "length", clip.length, "first", back[0], "second", back[1]);
            KorvaEngine.Object.DestroyImmediate(clip);
            return result;
        }

        // A streamed clip of a level that its reader fills.
        public static AudioClip LevelClip(int frames)
        {
            return AudioClip.Create("level", frames, 1, 48000, false, true, data =>
            {
                for (int i = 0; i < data.Length; ++i)
                    data[i] = 0.25f;
            });
        }

        public static string DSPBufferSize(int length, int count)
        {
            AudioSettings.SetDSPBufferSize(length, count);
            int readLength, readCount;
            AudioSettings.GetDSPBufferSize(out readLength, out readCount);
            return readLength + "x" + readCount;
        }

        public static int SetOutputSampleRate(int rate)
        {
            AudioSettings.outputSampleRate = rate;
            return AudioSettings.outputSampleRate;
        }

        // What the static members read, and whether they raise, without an audio system.
        public static string WithoutAKit()
        {
            int length = -1, count = -1;
            string raised = Text.Raised(() =>
            {
                AudioSettings.GetDSPBufferSize(out length, out count);
                AudioSettings.outputSampleRate = 44100;
                AudioSettings.SetDSPBufferSize(256, 4);
                AudioListener.volume = 0.5f;
                AudioListener.GetOutputData(256, 0);
            });
            return Text.Pairs("raised", raised, "rate", AudioSettings.outputSampleRate, "dspTime", AudioSettings.dspTime, "buffer", length + "x" + count,
                "devices", Microphone.devices.Length, "start", Microphone.Start(null, false, 1, 8000), "recording", Microphone.IsRecording(null),
                "position", Microphone.GetPosition(null));
        }

        public static string SpeakerModes(int mode)
        {
            AudioSettings.speakerMode = (AudioSpeakerMode)mode;
            return Text.Pairs("asked", (int)AudioSettings.speakerMode, "device", (int)AudioSettings.driverCaps);
        }

        public static string Listener(AudioListener listener)
        {
            AudioListener.volume = 0.25f;
            AudioListener.pause = true;
            bool paused = AudioListener.pause;
            AudioListener.pause = false;
            listener.velocityUpdateMode = (AudioVelocityUpdateMode)17;
            float[] output = AudioListener.GetOutputData(256, 0);
            float[] spectrum = new float[1];
            string badWindow = Text.Raised(() => spectrum = AudioListener.GetSpectrumData(256, 0, (FFTWindow)99));
            return Text.Pairs("volume", AudioListener.volume, "paused", paused, "pause", AudioListener.pause, "mode", (int)listener.velocityUpdateMode,
                "output", output.Length, "badWindow", badWindow, "spectrum", spectrum[0]);
        }

        public static string SourceSpectrum(AudioSource source, int window)
        {
            float[] spectrum = new float[0];
            string raised = Text.Raised(() => spectrum = source.GetSpectrumData(512, 0, (FFTWindow)window));
            float peak = 0.0f;
            foreach (float value in spectrum)
                peak = Math.Max(peak, value);
            return Text.Pairs("raised", raised, "peak", peak > 0.5f);
        }
    }
}
