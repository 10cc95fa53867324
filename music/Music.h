// The FM music driver, its timer and the module sequencer.
#pragma once

#include <cstdint>
#include <string>

void InitMusic();
void StopMusic();
void SetMusicVolume(uint8_t volume);
void FadeMusic(uint8_t target, uint8_t ticks);
uint8_t PlayMusicFile(const std::string& name, uint16_t offset, uint16_t length);
