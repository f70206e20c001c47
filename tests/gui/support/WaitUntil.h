// Lets the event loop run until a condition holds, for GUI tests of work that
// ends on its own (a run on its worker thread). The limit only keeps a broken
// test from hanging; nothing is measured.
#pragma once

#include <QTest>
#include <functional>

namespace orvane::gui::test {

inline bool WaitUntil(const std::function<bool()>& done, int limitMs = 120000) {
  for (int waited = 0; !done(); waited += 5) {
    if (waited > limitMs) return false;
    QTest::qWait(5);
  }
  return true;
}

}  // namespace orvane::gui::test
