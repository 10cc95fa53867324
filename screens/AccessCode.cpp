/*
 * Joins the program's parameters without separators and compares the result exactly, case
 * included, with one phrase.
 */
#include "platform/Runtime.h"
#include "screens/Screens.h"

std::string JoinedParams() {
    std::string joined;
    for (int i = 1; i <= ParamCount(); ++i) joined += ParamStr(i);
    return joined;
}

bool SpellsAccessCode(const std::string& joined) { return joined == "PurpleKettle"; }
