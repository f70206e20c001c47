// The splash window's rules without the window: it shows for 6 seconds; a
// click closes it; pressing the mouse button on the picture keeps it up to 26
// seconds from the press, and releasing the button closes it. Time comes
// from an injected clock, so the rules are tested without waiting.
#pragma once

#include <chrono>
#include <functional>

namespace orvane {

class TLogoForm {
 public:
  using TClock = std::function<std::chrono::milliseconds()>;

  static constexpr const char* Caption = "Logo";
  static constexpr int PictureWidth = 640;
  static constexpr int PictureHeight = 480;
  static constexpr std::chrono::milliseconds ShowInterval{6000};
  static constexpr std::chrono::milliseconds HeldInterval{26000};

  // Creation: the timer runs with the 6 second interval from now.
  explicit TLogoForm(TClock now);

  // A click on the window or on the picture.
  void Click();
  // The mouse button pressed on the picture: the interval becomes 26 seconds,
  // counted from the press.
  void MouseDown();
  // The button released: the window closes.
  void MouseUp();
  // The timer's check: closes the window once its interval has run out.
  // True while the window stays open.
  bool Tick();

  bool IsOpen() const { return open_; }
  std::chrono::milliseconds Interval() const { return interval_; }
  // Time left until the timer fires; zero once it is due or closed.
  std::chrono::milliseconds Remaining() const;

 private:
  TClock now_;
  std::chrono::milliseconds start_;
  std::chrono::milliseconds interval_ = ShowInterval;
  bool open_ = true;
};

}  // namespace orvane
