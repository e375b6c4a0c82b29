#pragma once
// How the console names a card by its tree category (1 output, 2 input, 3 matrix, 4 power
// supply, 5 fan controller) and record number: the text of its tree node ("Output 3", "Fan
// Controller 1") and the node's key ("OC3", "FC18"). The poll cycle names its alerts and the
// event history its entries this way, so they match the tree.

#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {

// The node text RedrawTreeNode looks for, or nothing for a type it does not know.
std::optional<std::string> redrawNodeText(std::int16_t intType, std::int16_t intCard);
// The key of that node ("OC3", "FC18"), or nothing for a type it does not know.
std::optional<std::string> redrawNodeKey(std::int16_t intType, std::int16_t intCard);
// The other way: the key of the node with this text ("Output 3": "OC3", "Fan Controller 1":
// "FC18", "Frame Controller Status": "FCStatus"); nothing for a text that names no card.
std::optional<std::string> nodeKeyOfText(const std::string& text);

} // namespace tessivar
