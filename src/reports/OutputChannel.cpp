#include "reports/OutputChannel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "case/CLocale.h"

namespace orvane {

namespace {

// Only the ASCII letters: what toupper does to the other bytes of a file name
// depends on the process locale.
std::string UpperCase(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

std::string SystemMessage(int err) { return CSystemMessage(err); }

}  // namespace

std::optional<std::string> TFixedPrompts::ChooseSaveFile(const std::string& fileName,
                                                         const std::string& filter) {
  OfferedName = fileName;
  OfferedFilter = filter;
  return path_;
}

bool TFixedPrompts::ConfirmOverwrite(const std::string& message) {
  Asked.push_back(message);
  return overwrite_;
}

TOutputChannel::~TOutputChannel() {
  // A replacement never closed is abandoned: the old file stays as it was.
  if (file_ != nullptr && ownsFile_) std::fclose(file_);
}

bool TOutputChannel::OpenFile(const std::string& path, bool append) {
  if (IsFileOpen()) CloseFile();
  error_.clear();
  path_ = path;
  if (!append) {
    replacement_ = std::make_unique<SafeFileWriter>(path);
    if (replacement_->ok()) return true;
    error_ = replacement_->result().Message;
    replacement_.reset();
    return false;
  }
  file_ = std::fopen(path.c_str(), "ab");
  if (file_ == nullptr) {
    error_ = SystemMessage(errno);
    return false;
  }
  ownsFile_ = true;
  return true;
}

void TOutputChannel::AttachStream(std::FILE* stream) {
  if (IsFileOpen()) CloseFile();
  error_.clear();
  path_.clear();
  file_ = stream;
  ownsFile_ = false;
}

void TOutputChannel::Fail(const std::string& what) {
  if (error_.empty()) error_ = what;
}

void TOutputChannel::WriteFile(std::string_view text) {
  if (replacement_) {
    replacement_->Write(text);
    return;
  }
  if (file_ == nullptr) return;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    Fail(SystemMessage(errno));
  if (std::fflush(file_) != 0) Fail(SystemMessage(errno));
}

bool TOutputChannel::CloseFile() {
  if (replacement_) {
    const TWriteResult result = replacement_->Commit();
    replacement_.reset();
    if (!result.Ok) Fail(result.Message);
    return error_.empty();
  }
  if (file_ == nullptr) return error_.empty();
  if (std::fflush(file_) != 0) Fail(SystemMessage(errno));
  if (ownsFile_ && std::fclose(file_) != 0) Fail(SystemMessage(errno));
  file_ = nullptr;
  return error_.empty();
}

std::string WithDefaultExtension(std::string name, std::string_view defaultExt) {
  if (name.size() < 4 || name.substr(name.size() - 4).find('.') == std::string::npos)
    name += defaultExt;
  return name;
}

std::string OverwriteQuestion(const std::string& path, std::string_view defaultExt) {
  std::string stem = std::filesystem::path(path).stem().string();
  return "Output file " + UpperCase(stem + std::string(defaultExt)) + " already exists. Overwrite?";
}

bool OpenOutputFile(TOutputChannel& out, IOutputPrompts& prompts, std::string_view caseName,
                    std::string_view defaultExt, std::string_view filter, bool append) {
  auto chosen = prompts.ChooseSaveFile(std::string(caseName), std::string(filter));
  if (!chosen || chosen->empty()) return false;
  std::string path = WithDefaultExtension(*chosen, defaultExt);
  std::error_code ec;
  if (!append && std::filesystem::exists(path, ec) &&
      !prompts.ConfirmOverwrite(OverwriteQuestion(path, defaultExt)))
    return false;
  return out.OpenFile(path, append);
}

void OutputLine(TOutputChannel& out, std::string_view text, bool toFile) {
  if (toFile) {
    out.WriteFile(text);
    if (out.LineEnds) out.WriteFile("\r\n");
    return;
  }
  if (out.Clipboard == nullptr) return;
  std::string clip = out.Clipboard->GetText();
  clip += text;
  if (out.LineEnds) clip += "\r\n";
  out.Clipboard->SetText(std::move(clip));
}

}  // namespace orvane
