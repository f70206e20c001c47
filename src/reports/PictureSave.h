// Saving a plot as a picture: the save dialog, the picture's format from the
// name chosen (.png, the default, or .svg), the overwrite question, and the
// file replaced through the safe writer. The drawing is the caller's.
#pragma once

#include <functional>
#include <string>

#include "reports/OutputChannel.h"
#include "reports/ReportText.h"

namespace orvane {

inline constexpr const char* PictureFilter = "PNG picture (*.png)|*.png|SVG picture (*.svg)|*.svg";

// Offers `name` in the save dialog; `draw(svg)` gives the picture's bytes.
// Cancelled when the dialog is cancelled or the overwrite is declined; Failed
// with the message for a name that is neither .png nor .svg and for a write
// that failed.
TOutputOutcome SavePicture(IOutputPrompts& prompts, const std::string& name,
                           const std::function<std::string(bool svg)>& draw);

}  // namespace orvane
