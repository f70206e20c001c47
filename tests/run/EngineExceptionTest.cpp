// An allocation failure inside the engine: the run fails with a message, the
// DM it made is removed, and nothing is reported as a success. In the
// analyses that repeat runs on several threads (leave-k-out, cross-
// validation) an allocation that fails anywhere ends the analysis with the
// memory message: it is never a failed set or split among the others.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "RecordingListener.h"
#include "engine/CrossValidation.h"
#include "engine/LeaveOut.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"
#include "support/RobustnessPanel.h"

namespace {
// While armed, every allocation of this test program fails.
std::atomic<bool> gFailAllocations{false};
// While counting, the allocations made on any thread, and the one of them
// (from 0) that fails; -1: none.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
std::atomic<long> gFailing{-1};

bool FailsNow() {
  if (gFailAllocations.load()) return true;
  if (!gCounting.load()) return false;
  return gAllocations.fetch_add(1) == gFailing.load();
}
}  // namespace

// The replacements pair malloc with free; GCC, seeing the library's new
// inlined next to this delete, takes the pair for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (FailsNow()) throw std::bad_alloc();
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
  gFailAllocations.store(false);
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

// An analysis after the full run of the robustness panel, on 2 threads: its
// code and message, and what it found (every row or split with its code and
// values, bit for bit).
struct Outcome {
  TRunCode Code = RunOk;
  std::string Message;
  std::vector<std::uint32_t> Found;
};

void Put(std::vector<std::uint32_t>& found, float x) {
  found.push_back(std::bit_cast<std::uint32_t>(x));
}

Outcome OfLeaveOut(const TLeaveOut& l) {
  Outcome out{l.Code, l.Message, {}};
  for (const TLeaveOutRow& row : l.Rows) {
    out.Found.push_back(static_cast<std::uint32_t>(row.Code));
    for (float x : {row.Row.RelInfoToDmTotal, row.Row.RelInfoToDmRealiz, row.Row.RelInfoTotal,
                    row.Row.RelInfoRealiz, row.Row.CombinedScore})
      Put(out.Found, x);
  }
  out.Found.push_back(static_cast<std::uint32_t>(l.Failed));
  return out;
}

Outcome OfCrossValidation(const TCrossValidation& cv) {
  Outcome out{cv.Code, cv.Message, {}};
  for (const TTrainSizeResult& size : cv.Sizes) {
    for (const TSplitResult& split : size.Splits) {
      out.Found.push_back(static_cast<std::uint32_t>(split.Code));
      for (float x : {split.SigLevel, split.Performance.Combined, split.Equal.Combined})
        Put(out.Found, x);
    }
    out.Found.push_back(static_cast<std::uint32_t>(size.Failed));
  }
  return out;
}

struct Analysis {
  const char* name;
  std::function<Outcome(const TCase&, const TEngine&)> run;
};

TLeaveOutOptions LeaveTwoOut(bool onExperts) {
  TLeaveOutOptions o;
  o.OnExperts = onExperts;
  o.K = 2;
  o.Threads = 2;
  return o;
}

const Analysis kAnalyses[] = {
    {"leave 2 seed items out",
     [](const TCase& c, const TEngine& eng) {
       static const TLeaveOutOptions o = LeaveTwoOut(false);
       return OfLeaveOut(LeaveOut(c, eng, o));
     }},
    {"leave 2 experts out",
     [](const TCase& c, const TEngine& eng) {
       static const TLeaveOutOptions o = LeaveTwoOut(true);
       return OfLeaveOut(LeaveOut(c, eng, o));
     }},
    {"cross-validation",
     [](const TCase& c, const TEngine& eng) {
       static const TCrossValOptions o = [] {
         TCrossValOptions x;
         x.TrainSizes = {3};
         x.Threads = 2;
         return x;
       }();
       return OfCrossValidation(CrossValidate(c, eng, o));
     }},
};

// Where a routine has a way around a failed allocation (a sort without its
// buffer, an order left as it was) the analysis finds what it finds without
// the failure; anywhere else the analysis ends with the memory message.
TEST(EngineException, AnAllocationFailureEndsAnAnalysisWithTheMemoryMessage) {
  for (const Analysis& a : kAnalyses) {
    SCOPED_TRACE(a.name);
    auto c = test::RobustnessPanel();
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    TViewState view;
    TRunDlg dlg(*c, view);
    ASSERT_TRUE(dlg.RunCase());
    // How many allocations the analysis makes when none fails.
    gAllocations.store(0);
    gCounting.store(true);
    const Outcome clean = a.run(*c, dlg.Engine());
    gCounting.store(false);
    ASSERT_EQ(clean.Code, RunOk);
    ASSERT_FALSE(clean.Found.empty());
    const long made = gAllocations.load();
    ASSERT_GT(made, 100);
    int refused = 0;
    // The failure at points spread over them: in setting a thread's view up,
    // in a reduced or training run, in taking the results.
    for (int at = 0; at < 40; ++at) {
      const long failing = made * at / 41;
      SCOPED_TRACE("allocation " + std::to_string(failing) + " of " + std::to_string(made));
      gAllocations.store(0);
      gFailing.store(failing);
      gCounting.store(true);
      Outcome r;
      try {
        r = a.run(*c, dlg.Engine());
      } catch (const std::bad_alloc&) {
        r.Message = "the failure escaped the analysis";
      }
      gCounting.store(false);
      gFailing.store(-1);
      if (r.Code == ErrEngineException) {
        ++refused;
        EXPECT_EQ(r.Message, NoMemoryMessage);
      } else {
        EXPECT_EQ(r.Code, RunOk) << r.Message;
        EXPECT_EQ(r.Message, "");
        EXPECT_EQ(r.Found, clean.Found) << "nothing folded into failed rows";
      }
    }
    EXPECT_GE(refused, 20) << "most failures end the analysis";
  }
}

}  // namespace
}  // namespace orvane
