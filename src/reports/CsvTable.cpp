#include "reports/CsvTable.h"

#include <cmath>

#include "case/CLocale.h"
#include "case/Utils.h"

namespace orvane {

std::string CsvField(const std::string& text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return text;
  std::string out = "\"";
  for (const char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + '"';
}

std::string CsvNumber(float value) {
  if (!std::isfinite(value) || !IsPresent(value)) return {};
  return CFormat("%.9g", static_cast<double>(value));
}

std::string CsvCount(long long value) { return std::to_string(value); }

std::string TCsvTable::Text() const {
  std::string out;
  auto row = [&out](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) out += ',';
      out += CsvField(fields[i]);
    }
    out += "\r\n";
  };
  row(Header);
  for (const auto& r : Rows) row(r);
  return out;
}

}  // namespace orvane
