// The language of the pictures. Dutch is the game's own and sits in the data folder; another
// language's pictures sit in a folder of their own beside it (data/en/) and are read before
// the data folder's, so a picture the language lacks is the Dutch one. A data folder
// without such a folder (the original files) keeps its Dutch pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/Replay.h"

// The languages whose pictures sit in a folder of their own.
inline constexpr const char* LanguageFolders[] = {"en"};

// "nl" or "en"; empty means the default, Dutch.
bool IsLanguage(const std::string& name);
// The folder holding the language's pictures for this data folder; empty for Dutch or when
// the data folder has none.
std::filesystem::path LanguageFolder(const std::filesystem::path& dataDir, const std::string& language);

// The English quit question answers to Y and is refused by Esc, where the game knows J and N:
// while the game's own keyboard handler is away (the BIOS reads typed keys), Y goes to the
// machine as J and Esc as N. Bytes recorded into `recording` are put right as they are
// handed over, so a recording holds the keys the game was given.
void AnswerInEnglish(std::vector<ReplayKey>* recording);
