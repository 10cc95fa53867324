// The set-up program's part, for one run only: the virtual card and the sound.cfg the game
// reads agree, and nothing is written for the player.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Machine.h"

// The card a sound.cfg describes, read as the game reads it: no card when its DMA channel is
// 0 or when no card can be where it says; nullopt when the game could not read it.
std::optional<SoundCardSettings> CardOfConfig(const std::vector<uint8_t>& bytes);
// sound.cfg's text for a card: port code, line, DMA channel (0 for no card).
std::vector<uint8_t> ConfigOfCard(const SoundCardSettings& card);

// The machine is fitted with the card the sound.cfg it will read describes; with none in
// its folders, the card it has is described for the run.
void CardFromConfig(MachineSettings& s);
// The run reads a sound.cfg describing the machine's card, whatever the folders hold.
void DescribeCard(MachineSettings& s);
