// Minimal until the animation player lands: no animation is found.
#include "anim/AnimationPlayer.h"

void PlayAnimation(const std::string&, uint16_t, uint16_t, uint16_t, uint16_t) {}
