/*
 * Keeps a process-wide list of the files a command reads and tells whether an output path would
 * land on one of them. The guard must be on before inputs are noted, and inputs noted before
 * outputs are checked, since both calls do nothing while it is off. One mutex covers the switch
 * and the list.
 */
#include "files/InputFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace orvane {

namespace {

struct TInput {
  std::string Path;  // as the command named it
  std::string Name;  // absolute and normal, for a file that is not there
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
};

std::mutex gMutex;
bool gOn = false;
std::vector<TInput> gInputs;

std::string NormalName(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // Works on the text alone, so the file need not exist: "x/../a.dtt" under /w becomes "/w/a.dtt".
  return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

void GuardInputFiles(bool on) {
  std::lock_guard<std::mutex> hold(gMutex);
  gOn = on;
}

void NoteInputFile(const std::string& path) {
  std::lock_guard<std::mutex> hold(gMutex);
  if (!gOn || path.empty()) return;
  TInput in{path, NormalName(path)};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    in.Exists = true;
    in.Device = st.st_dev;
    in.Inode = st.st_ino;
  }
  gInputs.push_back(std::move(in));
}

std::string InputRefusal(const std::string& path) {
  std::lock_guard<std::mutex> hold(gMutex);
  if (!gOn || gInputs.empty()) return {};
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  const std::string name = NormalName(path);
  for (const TInput& in : gInputs) {
    const bool same = exists ? in.Exists && in.Device == st.st_dev && in.Inode == st.st_ino
                             : !in.Exists && in.Name == name;
    if (!same) continue;
    // A missing file matches by name only, so differing names here mean an existing file reached
    // by another path, such as a link.
    if (in.Name == name)
      return "Cannot write " + path + ": the command reads this file; give another name";
    return "Cannot write " + path + ": it is the same file as " + in.Path +
           ", which the command reads; give another name";
  }
  return {};
}

void ForgetInputFiles() {
  std::lock_guard<std::mutex> hold(gMutex);
  gInputs.clear();
}

}  // namespace orvane
