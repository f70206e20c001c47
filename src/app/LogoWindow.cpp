/*
 * Tracks the splash's deadline as start plus interval; once closed, it never reopens.
 */
#include "app/LogoWindow.h"

#include <utility>

namespace orvane {

// now_ is declared before start_, so the clock exists when start_ reads it.
TLogoForm::TLogoForm(TClock now) : now_(std::move(now)), start_(now_()) {}

void TLogoForm::Click() { open_ = false; }

// Setting a running timer's interval starts its count again.
void TLogoForm::MouseDown() {
  if (!open_) return;
  // A press at 2000 ms moves the deadline to 28000 ms.
  interval_ = HeldInterval;
  start_ = now_();
}

void TLogoForm::MouseUp() { open_ = false; }

bool TLogoForm::Tick() {
  if (open_ && now_() - start_ >= interval_) open_ = false;
  return open_;
}

std::chrono::milliseconds TLogoForm::Remaining() const {
  if (!open_) return std::chrono::milliseconds{0};
  const auto left = start_ + interval_ - now_();
  return left > std::chrono::milliseconds{0} ? left : std::chrono::milliseconds{0};
}

}  // namespace orvane
