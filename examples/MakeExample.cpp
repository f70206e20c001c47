// make_example [BASE]: writes the example case pair (default examples/reactor)
// with the case writers.
#include <iostream>
#include <memory>

#include "ReactorCase.h"

int main(int argc, char** argv) {
  using namespace orvane;
  // A relative base, the default included, is resolved against the current directory.
  const std::string base = argc > 1 ? argv[1] : "examples/reactor";
  auto c = std::make_unique<TCase>();
  example::BuildReactorCase(*c);
  const TCaseFileNames names = DeriveCaseFileNames(base);
  // The list is built before the loop starts, so both files are attempted even when the first
  // fails; the loop then reports the first failure.
  for (const TWriteResult& r : {WriteAssessmentsFile(*c, names.Assessments),
                                WriteRealisationsFile(*c, names.Realisations)}) {
    if (!r.Ok) {
      std::cerr << r.Message << '\n';
      return 1;
    }
  }
  std::cout << names.Assessments << '\n' << names.Realisations << '\n';
  return 0;
}
