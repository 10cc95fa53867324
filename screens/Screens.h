// Intro and loading, the main menu.
#pragma once

#include <cstdint>
#include <string>

// The program's parameters joined without separators, and whether they spell the code.
std::string JoinedParams();
bool SpellsAccessCode(const std::string& joined);

void IntroAndLoading();
uint8_t MainMenu();
