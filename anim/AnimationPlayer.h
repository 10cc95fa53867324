// The FLI animation player.
#pragma once

#include <cstdint>
#include <string>

void PlayAnimation(const std::string& name, uint16_t a, uint16_t b, uint16_t c, uint16_t d);
