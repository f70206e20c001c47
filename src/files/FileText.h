// A whole text file read at once, for inputs that are not read line by line
// (the CSV tables): as the case file readers open a file, only a regular file
// is read, and a FIFO is not waited for.
#pragma once

#include <string>

namespace orvane {

// The file's bytes into text; false with the system's message ("Cannot open
// {path}: ..." or "Cannot read {path}: ...") when it cannot be read.
bool ReadFileText(const std::string& path, std::string& text, std::string& error);

}  // namespace orvane
