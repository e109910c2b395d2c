#pragma once
// Every sound file the game names, with the length the generator renders it at. The audio
// tests read the generated files back against this table.

namespace assetgen {

enum class SoundKind { Note, Effect, Music };

struct SoundEntry {
    const char* name; ///< file name inside kSoundFolder
    double seconds;   ///< rendered length (whole samples at kSoundSampleRate)
    SoundKind kind;
};

inline constexpr const char* kSoundFolder = "sfx";
inline constexpr int kSoundSampleRate = 44100;

inline constexpr SoundEntry kSoundFiles[] = {
    // The note run of perfect clears: a rising major scale, one file per step.
    {"1.mp3", 0.8, SoundKind::Note},
    {"2.mp3", 0.8, SoundKind::Note},
    {"3.mp3", 0.8, SoundKind::Note},
    {"4.mp3", 0.8, SoundKind::Note},
    {"5.mp3", 0.8, SoundKind::Note},
    {"6.mp3", 0.8, SoundKind::Note},
    {"7.mp3", 0.8, SoundKind::Note},
    {"8.mp3", 0.8, SoundKind::Note},
    {"9.mp3", 0.8, SoundKind::Note},
    {"10.mp3", 0.8, SoundKind::Note},
    {"11.mp3", 0.8, SoundKind::Note},
    {"12.mp3", 0.8, SoundKind::Note},
    {"13.mp3", 0.8, SoundKind::Note},
    {"14.mp3", 0.8, SoundKind::Note},
    {"15.mp3", 0.8, SoundKind::Note},
    {"tileSlide.mp3", 0.2, SoundKind::Effect},
    {"tilePlace.mp3", 0.18, SoundKind::Effect},
    {"unlocked.mp3", 0.6, SoundKind::Effect},
    {"lockOut.mp3", 0.55, SoundKind::Effect},
    {"star.mp3", 0.8, SoundKind::Effect},
    {"button.mp3", 0.09, SoundKind::Effect},
    {"clear.mp3", 0.6, SoundKind::Effect},
    {"detonate.mp3", 1.4, SoundKind::Effect},
    {"tileRebound.mp3", 0.35, SoundKind::Effect},
    {"panicCountdown3Seconds.mp3", 3.0, SoundKind::Effect},
    {"levelWin.mp3", 1.8, SoundKind::Effect},
    // Music: the three looping tracks and the four general tracks that follow one another.
    {"intro.mp3", 24.0, SoundKind::Music},
    {"panic.mp3", 20.0, SoundKind::Music},
    {"detonator.mp3", 22.0, SoundKind::Music},
    {"general1.mp3", 28.0, SoundKind::Music},
    {"general2.mp3", 32.0, SoundKind::Music},
    {"general3.mp3", 36.0, SoundKind::Music},
    {"general4.mp3", 40.0, SoundKind::Music},
};

} // namespace assetgen
