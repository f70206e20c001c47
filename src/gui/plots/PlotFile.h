// A plot drawn into the bytes of a picture file without a display, for the
// batch program's plot command; the header keeps Qt out of its callers.
#pragma once

#include <string>

#include "reports/PlotData.h"

namespace orvane::plots {

// "png", "svg" or "pdf" from a file name's extension (any case); "" for
// others.
std::string PlotFormatOf(const std::string& path);

// The plot as the bytes of a PNG image, an SVG document or a PDF (`format` as
// PlotFormatOf gives it) of width x height pixels, drawn on Qt's offscreen
// platform; Qt's own notes stay off stderr, its errors do not. Empty when the
// plot could not be drawn.
std::string DrawPlotFile(const TPlot& plot, const std::string& format, int width, int height);

}  // namespace orvane::plots
