/*
 * Supplies the about box's wording: the limits sentence is built on each call, the text block is a
 * constant table.
 */
#include "app/About.h"

#include "case/Defs.h"

namespace orvane {

std::string AboutLimitsText() {
  return "(max " + std::to_string(MaxExperts) + " experts / " + std::to_string(MaxItems) +
         " items supported)";
}

namespace {

// Tops are written out by hand: 14 more per line, 28 across a paragraph gap (88 to 116), so an
// inserted line shifts all later ones.
constexpr TAboutLine kLines[] = {
    {46, "Orvane combines the quantile assessments of experts into"},
    {60, "a decision maker, weighting each expert by calibration"},
    {74, "and information; paired comparisons are made with Tandris."},
    {88, "Please do not redistribute this version of the program."},
    {116, "The mathematical algorithms are nearly identical to"},
    {130, "those of the earlier DOS version of the program, and"},
    {144, "they are described in the literature that accompanies"},
    {158, "this program."},
    {186, "Your comments and suggestions are welcome."},
};

}  // namespace

// The span views static storage, so it stays valid after return.
std::span<const TAboutLine> AboutTextLines() { return kLines; }

}  // namespace orvane
