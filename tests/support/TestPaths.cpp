/*
 * Gives tests paths fixed at compile time, whole-file byte access, and a scratch folder that lives
 * as long as its object.
 */
#include "support/TestPaths.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace orvane::test {

std::filesystem::path SourceDir() { return ORVANE_SOURCE_DIR; }
std::filesystem::path CliPath() { return ORVANE_CLI_PATH; }

ScratchDir::ScratchDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() /
                     ("orvane-test-" + std::to_string(rd()) + std::to_string(attempt));
    // False means the name already exists, so another is tried and an existing folder is not taken
    // over; other errors throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch folder");
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace orvane::test
