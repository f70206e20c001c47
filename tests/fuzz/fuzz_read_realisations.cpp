// Arbitrary bytes as a realisations file, read alone, and after the worked
// example's assessments (the order of opening a case), then the write/read
// round trip.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "files/RFiles.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Odd sizes go into a case that already holds data, even sizes into an
  // empty one: every mutation that changes the size tries the other case.
  if (size % 2 == 0) {
    TCase c;
    fuzz::MemFile f(bytes);
    const TReadResult r = ReadRealisationsFile(c, f.path());
    fuzz::CheckInvariants(c, true);
    fuzz::ProduceBatchOutput(c, r.Warnings, false);
    fuzz::CheckRoundTrip(c);
  } else {
    TCase c;
    fuzz::ReadPair(c, fuzz::kExampleDtt, "");
    fuzz::MemFile f(bytes);
    const TReadResult r = ReadRealisationsFile(c, f.path());
    fuzz::CheckInvariants(c, true);
    fuzz::ProduceBatchOutput(c, r.Warnings, false);
    fuzz::CheckRoundTrip(c);
  }
  return 0;
}
