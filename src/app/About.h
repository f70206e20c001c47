// What the about box says: the program title, the limits of a case and a
// short block of text lines, each with the place where the window paints it.
#pragma once

#include <span>
#include <string>

namespace orvane {

inline constexpr const char* AboutCaption = "About Orvane";

// "(max 1000 experts / 1000 items supported)", from the case limits.
std::string AboutLimitsText();

// One line of the text block: its top edge in pixels from the top of the
// window at a line pitch of AboutLinePitch; the block's left edge is at
// AboutTextLeft. Paragraphs are one empty line apart.
struct TAboutLine {
  int Top;
  const char* Text;
};
inline constexpr int AboutTextLeft = 10;
inline constexpr int AboutTextTop = 46;
inline constexpr int AboutLinePitch = 14;

std::span<const TAboutLine> AboutTextLines();

}  // namespace orvane
