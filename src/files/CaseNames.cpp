// The two file names of a case and its name, from either file's path or the
// common base name. Only the file name part of a path counts: a "." in a
// folder name is never taken for an extension.
#include <algorithm>

#include "files/RFiles.h"

namespace orvane {

namespace {

constexpr std::string_view kRealisationsExt = "rls";

std::size_t FileNameStart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

bool SameUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The first "." among the last 4 characters of the name, not before the file
// name part; npos when there is none.
std::size_t ExtensionDot(std::string_view name) {
  const std::size_t from = std::max(FileNameStart(name), name.size() >= 4 ? name.size() - 4 : 0);
  const std::size_t dot = name.find('.', from);
  return dot;
}

}  // namespace

TCaseFileNames DeriveCaseFileNames(std::string_view name) {
  std::string full(name);
  std::size_t dot = ExtensionDot(full);
  if (full.size() <= 3 || dot == std::string::npos) {
    full += ".";
    full += kRealisationsExt;
    dot = full.size() - kRealisationsExt.size() - 1;
  }
  const std::string_view ext = std::string_view(full).substr(dot + 1);
  TCaseFileNames names;
  if (!SameUpper(ext, "dtt")) {
    names.Realisations = full;
    names.Assessments = full.substr(0, dot + 1) + "dtt";
  } else {
    names.Assessments = full;
    names.Realisations =
        full.substr(0, dot + 1) + std::string(kRealisationsExt) + full.substr(dot + 1 + 3);
  }
  return names;
}

std::string CaseNameOf(std::string_view path) {
  const std::string_view file = path.substr(FileNameStart(path));
  return std::string(file.substr(0, file.find('.')));
}

}  // namespace orvane
