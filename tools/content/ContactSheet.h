// One PNG for review: every picture, the menus as the game composes them, the palette and,
// enlarged, every sprite frame.
#pragma once

#include <map>
#include <string>

#include "tools/content/Recipe.h"

void WriteContactSheet(const std::string& path, const std::map<std::string, Image>& pictures,
                       const ContentLibrary& library);
