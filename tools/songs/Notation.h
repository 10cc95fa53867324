// The text tracker notation of our songs.
//
//   title TEXT                       the module's description
//   speed N | rate fast|standard     ticks per line; 50 or about 18.2 ticks a second
//   instrument N NAME B0 .. B10 [breathes]   the 11 register bytes of an instrument, in hex;
//                                    a breathing one lets go of a note (2 lines or longer)
//                                    on its last line when the next note follows at once
//   kit TOKEN INSTRUMENT NOTE [EFFECT PARAMETER]   a drum: a token that plays a fixed note
//   phrase NAME: TOKENS              tokens to use as $NAME
//   pattern NAME                     then channel lines, each filling up to 64 lines:
//     CH INSTRUMENT: TOKENS          a channel (0..8) playing one instrument
//     CH-CH INSTRUMENT chords OCTAVE: CHORDS   three channels voicing chords near OCTAVE
//   order NAME... [loop POSITION]    the patterns in playing order; loop adds a jump marker
//
// Tokens: C5/4 (note, octave, lines), F#3/2!40 (with level 40), -/4 (key off, rest),
// ~/4 (hold), k/2 (a kit token), ( TOKENS )*N (repeat), $NAME (a phrase).
// Chords: C/16, Am/8, Bdim/4, Gsus4/4, G7/8, Dm7/8, Fmaj7/8.
#pragma once

#include <istream>

#include "tools/songs/Song.h"

namespace song {

Song ParseNotation(std::istream& in);

// Semitone number (octave × 12 + 0..11) of a note name such as "C5" or "Eb3"; -1 if not one.
int Semitone(const std::string& name);
// The module's note and octave for a semitone number (C is note 12 of the octave below).
Cell NoteCell(int semitone);

} // namespace song
