// An allocation failure inside the engine: the run fails with a message, the
// DM it made is removed, and nothing is reported as a success.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "RecordingListener.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"

namespace {
// While armed, every allocation of this test program fails.
bool gFailAllocations = false;
}  // namespace

// The replacements pair malloc with free; GCC, seeing the library's new
// inlined next to this delete, takes the pair for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (gFailAllocations) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace orvane {
namespace {

// Arms the failure exactly while the engine runs: the busy cursor is shown
// right before RunEngine and taken away right after it.
class FailingEngineListener : public test::RecordingListener {
 public:
  void BusyCursor(bool busy) override { gFailAllocations = busy && armed; }
  bool armed = true;
};

TEST(EngineException, AllocationFailureInTheEngineFailsTheRun) {
  auto c = test::CaseBuilder()
               .item("S1", "UNI", 15.0f)
               .item("S2", "UNI", 25.0f)
               .expert("A")
               .expert("B")
               .assess("A", "S1", {10, 15.5f, 20})
               .assess("A", "S2", {20, 26, 30})
               .assess("B", "S1", {12, 16, 22})
               .assess("B", "S2", {18, 24, 33})
               .build();
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TViewState view;
  FailingEngineListener l;
  l.messages.reserve(4);
  TRunDlg dlg(*c, view, &l);
  const bool ok = dlg.RunCase();
  gFailAllocations = false;
  EXPECT_FALSE(ok);
  EXPECT_EQ(dlg.LastCode, ErrEngineException);
  EXPECT_EQ(l.messages,
            std::vector<std::string>{
                "Not enough memory to complete the calculations. Calculations cancelled."});
  EXPECT_EQ(c->Experts[3], nullptr);
  EXPECT_EQ(c->DmCounter, 0);
  EXPECT_FALSE(dlg.IsEnabled(TResultCommand::Solution));

  l.armed = false;
  EXPECT_TRUE(dlg.RunCase()) << "the next run works again";
  EXPECT_EQ(c->Experts[3]->Id, "DMaker 1");
}

}  // namespace
}  // namespace orvane
