// Registration of the internal calls of the audio script classes and of the movie texture, both
// called once by the audio module's internal-call hook before any script runs.
#pragma once

enum { kAudioBindingCount = 192, kMovieTextureBindingCount = 9 };

// The registered names in registration order.
extern const char* const s_AudioBindings_IcallNames[kAudioBindingCount];
extern const char* const s_MovieTextureBindings_IcallNames[kMovieTextureBindingCount];

void ExportAudioBindings();
void ExportMovieTextureBindings();
