// The music: the FM driver with the music volume, the music timer and the module sequencer.
#pragma once

#include "music/FmDriver.h"
#include "music/MusicTimer.h"
#include "music/Sequencer.h"
