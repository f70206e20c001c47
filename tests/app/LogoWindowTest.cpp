// The splash window's timer rules, on a clock the test moves by hand.
#include <gtest/gtest.h>

#include <vector>

#include "app/LogoWindow.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;

// What happens to the splash, in order: the clock moves to At (ms after
// creation), then the event; Open is whether it is still up afterwards.
enum class TEvent { Tick, Click, Down, Up };
// Steps share one start point: At counts from creation and not from the step before, so a scenario
// lists its times in rising order.
struct TStep {
  int At;
  TEvent Event;
  bool Open;
};
struct TScenario {
  const char* name;
  std::vector<TStep> steps;
};

// A press restarts the timer with 26000 ms counted from the press: down at 2000 lasts until 28000,
// and a second down at 20000 moves the end to 46000. These ends are probed one millisecond early
// and then exactly.
const TScenario kScenarios[] = {
    {"shown for six seconds", {{5999, TEvent::Tick, true}, {6000, TEvent::Tick, false}}},
    {"late timer still closes", {{9000, TEvent::Tick, false}}},
    {"a click closes at once", {{1000, TEvent::Click, false}, {7000, TEvent::Tick, false}}},
    {"holding the button keeps it past six seconds",
     {{2000, TEvent::Down, true},
      {6000, TEvent::Tick, true},
      {27999, TEvent::Tick, true},
      {28000, TEvent::Tick, false}}},
    {"releasing closes", {{2000, TEvent::Down, true}, {10000, TEvent::Up, false}}},
    {"a quick press and release closes",
     {{500, TEvent::Down, true}, {600, TEvent::Up, false}, {6000, TEvent::Tick, false}}},
    {"a second press counts from itself",
     {{1000, TEvent::Down, true},
      {20000, TEvent::Down, true},
      {27000, TEvent::Tick, true},
      {45999, TEvent::Tick, true},
      {46000, TEvent::Tick, false}}},
    {"a press after closing changes nothing",
     {{6000, TEvent::Tick, false}, {6100, TEvent::Down, false}, {7000, TEvent::Tick, false}}},
};

TEST(LogoForm, TimerRules) {
  for (const auto& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    // Starting away from zero catches a form that compares the raw clock with its interval, since
    // 100000 is already past 6000.
    milliseconds now{100000};
    const milliseconds created = now;
    // The lambda holds a reference, so assigning to now moves the form's clock; now must outlive
    // logo.
    TLogoForm logo([&now] { return now; });
    EXPECT_TRUE(logo.IsOpen());
    EXPECT_EQ(logo.Interval(), milliseconds{6000});
    for (const TStep& step : scenario.steps) {
      SCOPED_TRACE(step.At);
      now = created + milliseconds{step.At};
      switch (step.Event) {
        case TEvent::Tick:
          // Tick also reports whether the window is still up, and that answer must agree with
          // IsOpen below.
          EXPECT_EQ(logo.Tick(), step.Open);
          break;
        case TEvent::Click:
          logo.Click();
          break;
        case TEvent::Down:
          logo.MouseDown();
          break;
        case TEvent::Up:
          logo.MouseUp();
          break;
      }
      EXPECT_EQ(logo.IsOpen(), step.Open);
    }
  }
}

TEST(LogoForm, RemainingIsTheTimeUntilTheTimerFires) {
  milliseconds now{0};
  TLogoForm logo([&now] { return now; });
  EXPECT_EQ(logo.Remaining(), milliseconds{6000});
  now = milliseconds{4000};
  EXPECT_EQ(logo.Remaining(), milliseconds{2000});
  logo.MouseDown();
  EXPECT_EQ(logo.Interval(), milliseconds{26000});
  EXPECT_EQ(logo.Remaining(), milliseconds{26000});
  // The press at 4000 ends at 30000, so the plain difference would be -10000 here; Remaining stops
  // at zero.
  now = milliseconds{40000};
  EXPECT_EQ(logo.Remaining(), milliseconds{0});
  logo.MouseUp();
  EXPECT_EQ(logo.Remaining(), milliseconds{0});
}

}  // namespace
}  // namespace orvane
