// Minimal until the music driver lands: silence.
#include "music/Music.h"

void InitMusic() {}
void StopMusic() {}
void SetMusicVolume(uint8_t) {}
void FadeMusic(uint8_t, uint8_t) {}
uint8_t PlayMusicFile(const std::string&, uint16_t, uint16_t) { return 0; }
