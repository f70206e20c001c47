// The files a batch command reads, so that none of its outputs lands on one
// of them: a report appended to the case's own file, or a table written over
// the table being imported, would spoil the input. Off unless the program
// asks for it: the desktop program saves a case over the files it opened.
#pragma once

#include <string>

namespace orvane {

// Turns the guard on (or off again) for the whole program.
void GuardInputFiles(bool on);

// Notes a file the command reads, or would read when it existed (the missing
// half of a case pair). Nothing is noted while the guard is off.
void NoteInputFile(const std::string& path);

// The refusal of an output at `path` that is a noted input (the same file by
// device and inode, also through a link, or the same name when it does not
// exist): "Cannot write {path}: the command reads this file; give another
// name", or "...: it is the same file as {input}, which the command reads;
// give another name". Empty when `path` is no input.
std::string InputRefusal(const std::string& path);

// Forgets the noted inputs (for tests).
void ForgetInputFiles();

}  // namespace orvane
