/*
 * Takes a suggested name through the save dialog, a check of the extension and the overwrite
 * question, and calls the drawing callback only once all of these have passed. A cancel, a wrong
 * extension or a declined overwrite returns before any picture is made.
 */
#include "reports/PictureSave.h"

#include <sys/stat.h>

#include <filesystem>

#include "case/CLocale.h"
#include "files/SafeWrite.h"

namespace orvane {

namespace {

std::string LowerExtension(const std::string& path) {
  // Lower case lets Plot.SVG pass as .svg in the checks that follow.
  return AsciiLower(std::filesystem::path(path).extension().string());
}

}  // namespace

TOutputOutcome SavePicture(IOutputPrompts& prompts, const std::string& name,
                           const std::function<std::string(bool svg)>& draw) {
  const auto chosen = prompts.ChooseSaveFile(name, PictureFilter);
  if (!chosen || chosen->empty()) return TOutputOutcome::Cancel();
  const std::string path = WithDefaultExtension(*chosen, ".png");
  const std::string ext = LowerExtension(path);
  if (ext != ".png" && ext != ".svg")
    return {TOutputOutcome::Failed, "Pictures are saved as .png or .svg files, not as " + path};
  struct stat st {};
  // lstat looks at a link itself, so even a dangling link counts as existing and gets the
  // question.
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && !prompts.ConfirmOverwrite(OverwriteQuestion(path, ext)))
    return TOutputOutcome::Cancel();
  const TWriteResult w = ReplaceFileContents(path, draw(ext == ".svg"),
                                             exists ? TReplace::Allowed : TReplace::Refused);
  if (!w.Ok) return {TOutputOutcome::Failed, w.Message};
  return {};
}

}  // namespace orvane
