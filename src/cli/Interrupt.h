// Ctrl+C, kill and a closed terminal end the batch program without leaving a
// temporary file behind or a torn record at the end of an appended report:
// the handler takes back every unfinished write, then ends the program with
// 128 + the signal's number (130 for SIGINT), as a shell reports it.
#pragma once

namespace orvane::cli {

void InstallInterruptHandlers();

}  // namespace orvane::cli
