// Where a result came from: the program's version and the schema of the
// document, the input files with the SHA-256 of their bytes, and the complete
// settings of the command. Every JSON document of the batch program opens
// with this head, and every folder of CSV tables holds it as settings.csv.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "files/CaseLoad.h"
#include "reports/CsvTable.h"

namespace orvane {

// The program's version, the VERSION of the project ("1.0").
const char* ProgramVersion();

// The version of the documents' schemas: MAJOR.MINOR. A new minor version
// only adds (a field, a value of an enumeration); a new major version
// renames, removes or changes the meaning of something.
inline constexpr const char* SchemaVersion = "1.1";

// "run/1.1": the schema of a command's document, docs/schema/run.schema.json.
std::string SchemaName(std::string_view command);

// The lower-case hexadecimal SHA-256 of the bytes.
std::string Sha256Hex(std::string_view bytes);

struct TInputFile {
  std::string Role;  // "assessments", "realisations"
  std::string Path;  // as the command named it
  std::uint64_t Bytes = 0;
  std::string Sha256;
};

// The input file's size and hash; false with the system's message when it
// cannot be read.
bool DescribeInput(const std::string& role, const std::string& path, TInputFile& file,
                   std::string& error);

// The files of a case that the loader read (the .dtt, then the .rls), each
// hashed as it is now. A file that vanished since is left out and its
// message goes to `errors`.
std::vector<TInputFile> CaseInputs(const LoadResult& loaded, std::vector<std::string>* errors);

// What a document says of where it came from.
struct TProvenance {
  std::string Command;  // "run", "crossval", "compare", "check"
  std::string CaseName;
  std::vector<TInputFile> Inputs;
};

// {"orvane": {"version", "schema"}, "command", "case", "inputs": [{"role",
// "path", "bytes", "sha256"}], "settings"}: the head of every document.
nlohmann::ordered_json DocumentHead(const TProvenance& p, nlohmann::ordered_json settings);

// The small print under a plot or a table: "reactor, global weights with DM
// optimisation, power 1, overshoot 0.1, chi2 new, info new (Orvane 1.0)":
// the case, the settings that apply and the program's version.
std::string SettingsLine(const nlohmann::ordered_json& document);

// settings.csv: setting, value rows of the head of a document (the version,
// the schema, the command, the case, each input's path, bytes and hash, then
// each setting; a list's values joined by blanks, an object's members as
// "name.member").
TCsvTable SettingsCsv(const nlohmann::ordered_json& document);

}  // namespace orvane
