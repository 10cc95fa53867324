// Every message of ours on standard error is one line after the program's name, so that a
// player or a script can tell it from the game's own console output.
#pragma once

[[gnu::format(printf, 1, 2)]] void ErrorLine(const char* format, ...);
