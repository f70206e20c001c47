/*
 * Records where a result came from and shows that record in three forms. CaseInputs hashes the
 * files that the loader read, and DocumentHead puts them with the command, the case and the
 * settings at the head of a JSON document. SettingsLine and SettingsCsv work from such a finished
 * document, not from the TProvenance, so the key names written in DocumentHead must match those
 * read further down. JsonCellText turns the values back into the case's 8-bit text on the way out.
 */
#include "batch/Provenance.h"

#include <openssl/evp.h>

#include <cstdio>
#include <new>

#include "batch/BatchRun.h"
#include "files/FileText.h"

#ifndef ORVANE_VERSION
#error "ORVANE_VERSION is the project's VERSION, given by the build"
#endif

namespace orvane {

namespace {

using Json = nlohmann::ordered_json;

// The cells of one setting: a list's values joined by blanks, an object's
// members each a row of its own.
void AddSettingRows(const std::string& name, const Json& value, TCsvTable& t) {
  // Nested objects are followed down by recursion, the names joined by dots: a setting "a" holding
  // {"b": {"c": 1}} gives the row "a.b.c", 1. An empty object still gets a row with a blank value,
  // so the setting does not vanish from the table.
  if (value.is_object()) {
    if (value.empty()) t.Rows.push_back({name, ""});
    for (auto it = value.begin(); it != value.end(); ++it)
      AddSettingRows(name + "." + it.key(), it.value(), t);
    return;
  }
  if (value.is_array()) {
    std::string joined;
    for (const Json& v : value) joined += (joined.empty() ? "" : " ") + JsonCellText(v);
    t.Rows.push_back({name, joined});
    return;
  }
  t.Rows.push_back({name, JsonCellText(value)});
}

}  // namespace

const char* ProgramVersion() { return ORVANE_VERSION; }

std::string SchemaName(std::string_view command) {
  return std::string(command) + "/" + SchemaVersion;
}

std::string Sha256Hex(std::string_view bytes) {
  // The buffer has room for the largest digest OpenSSL makes; length receives the bytes really
  // written, 32 for SHA-256, which gives 64 digits.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::bad_alloc();  // the digest fails only when it cannot get its memory
  std::string hex;
  hex.reserve(2 * length);
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned int k = 0; k < length; ++k) {
    // High half first, then the low one: the byte 0xA7 becomes "a7". The bytes are unsigned, so
    // the shift gives an index from 0 to 15.
    hex.push_back(kDigits[digest[k] >> 4]);
    hex.push_back(kDigits[digest[k] & 0x0F]);
  }
  return hex;
}

bool DescribeInput(const std::string& role, const std::string& path, TInputFile& file,
                   std::string& error) {
  std::string bytes;
  if (!ReadFileText(path, bytes, error)) return false;
  // Size and hash are taken from the same bytes in memory, so they agree with each other even if
  // the file changes meanwhile. When the read fails, file is left as it was.
  file = {role, path, bytes.size(), Sha256Hex(bytes)};
  return true;
}

std::vector<TInputFile> CaseInputs(const LoadResult& loaded, std::vector<std::string>* errors) {
  std::vector<TInputFile> files;
  // Skips a file that the loader did not read, without an error. A file that cannot be read now is
  // left out, and its message is dropped when the caller passed no list.
  const auto add = [&](bool read, const char* role, const std::string& path) {
    if (!read) return;
    TInputFile f;
    std::string error;
    if (DescribeInput(role, path, f, error))
      files.push_back(std::move(f));
    else if (errors != nullptr)
      errors->push_back(error);
  };
  add(loaded.AssessmentsRead, "assessments", loaded.Files.Assessments);
  add(loaded.RealisationsRead, "realisations", loaded.Files.Realisations);
  return files;
}

Json DocumentHead(const TProvenance& p, Json settings) {
  Json j;
  // A braced list of pairs that each start with a string becomes a JSON object in nlohmann's
  // library. ordered_json keeps the order of insertion, so the order of these statements is the
  // order in the document.
  j["orvane"] = {{"version", ProgramVersion()}, {"schema", SchemaName(p.Command)}};
  j["command"] = p.Command;
  j["case"] = Latin1ToUtf8(p.CaseName);
  Json inputs = Json::array();
  for (const TInputFile& f : p.Inputs)
    inputs.push_back({{"role", f.Role},
                      {"path", Latin1ToUtf8(f.Path)},
                      {"bytes", f.Bytes},
                      {"sha256", f.Sha256}});
  j["inputs"] = std::move(inputs);
  // Anything but an object, null included, becomes {}, so readers of the head can look up settings
  // by key.
  j["settings"] = settings.is_object() ? std::move(settings) : Json::object();
  return j;
}

std::string SettingsLine(const Json& document) {
  // value() returns a copy, or the default when the key is absent, and the const reference keeps
  // that temporary alive to the end of the function. The document itself must be an object, as
  // value() throws on other types.
  const Json& s = document.value("settings", Json::object());
  const auto text = [&](const char* key) { return JsonCellText(s.value(key, Json())); };
  std::string line = JsonCellText(document.value("case", Json()));
  // Without a "weights" setting the line is just the case and the version. A null there stands for
  // a command that covers every weight method.
  if (s.contains("weights")) {
    line += ", " + (s["weights"].is_null() ? std::string("every weight method")
                                           : text("weights") + " weights");
    // The type tests let absent or null settings drop out of the line: alpha, for one, is null
    // while the optimisation chooses the level.
    if (s.value("optimisation", Json()).is_boolean())
      line += s["optimisation"].get<bool>() ? " with DM optimisation" : " without DM optimisation";
    if (s.value("alpha", Json()).is_number()) line += ", alpha " + text("alpha");
    line += ", power " + text("power") + ", overshoot " + text("overshoot") + ", chi2 " +
            text("chi2") + ", info " + text("info");
    if (s.value("bayes", false)) line += ", Bayesian updates";
    if (s.value("robustness", Json()).is_string())
      line += ", robustness on " + text("robustness") + " leaving out " + text("leave_out");
    if (s.value("train", Json()).is_array()) {
      std::string sizes;
      for (const Json& k : s["train"]) sizes += (sizes.empty() ? "" : " ") + JsonCellText(k);
      line += ", training sizes " + sizes;
    }
  }
  return line + " (Orvane " + ProgramVersion() + ")";
}

TCsvTable SettingsCsv(const Json& document) {
  TCsvTable t{"settings.csv", {"setting", "value"}, {}};
  const Json& orvane = document.value("orvane", Json::object());
  // The rows of the head are written even when a key is missing; the null default then gives an
  // empty cell.
  t.Rows.push_back({"orvane_version", JsonCellText(orvane.value("version", Json()))});
  t.Rows.push_back({"schema", JsonCellText(orvane.value("schema", Json()))});
  t.Rows.push_back({"command", JsonCellText(document.value("command", Json()))});
  t.Rows.push_back({"case", JsonCellText(document.value("case", Json()))});
  if (document.contains("inputs") && document["inputs"].is_array()) {
    for (const Json& f : document["inputs"]) {
      // The role becomes part of the row names: "assessments" gives input_assessments,
      // input_assessments_bytes and input_assessments_sha256.
      const std::string role = f.value("role", std::string("input"));
      t.Rows.push_back({"input_" + role, JsonCellText(f.value("path", Json()))});
      t.Rows.push_back({"input_" + role + "_bytes", JsonCellText(f.value("bytes", Json()))});
      t.Rows.push_back({"input_" + role + "_sha256", JsonCellText(f.value("sha256", Json()))});
    }
  }
  if (document.contains("settings") && document["settings"].is_object())
    for (auto it = document["settings"].begin(); it != document["settings"].end(); ++it)
      AddSettingRows(it.key(), it.value(), t);
  return t;
}

}  // namespace orvane
