// Guards for the busy convention: the host's rendering lock, the hourglass pointer and a
// control hidden while rows are added. Each takes its effect when made and undoes it when
// released; an explicit Release() reports a failure to undo, while the destructor (reached when
// an error unwinds) undoes quietly so that the first error is the one reported.
#pragma once

#include "host/kx_render.h"
#include "platform/forms/control.h"
#include "platform/ui.h"

namespace vx {

class RenderLockGuard {
 public:
  // Locks rendering. A lock call that fails is not answered with an unlock: the lock was not
  // taken, and an unlock would release one that someone else holds.
  explicit RenderLockGuard(KXRender& render) : render_(&render) { render_->SetRenderLock(1); }
  ~RenderLockGuard() {
    // An unlock that failed (here or in Release) is tried again, so that one failing call
    // does not leave the host's rendering locked for good.
    for (int attempt = 0; render_ && attempt < kUnlockAttempts; ++attempt) {
      try {
        Unlock();
      } catch (...) {  // an unlock failing while an error unwinds is not the error to report
      }
    }
  }
  RenderLockGuard(const RenderLockGuard&) = delete;
  RenderLockGuard& operator=(const RenderLockGuard&) = delete;
  // Unlocks now; a failure is raised, and the guard still holds the lock, so that its
  // destructor tries again.
  void Release() { Unlock(); }

 private:
  // How often the destructor tries to unlock.
  static constexpr int kUnlockAttempts = 2;
  // Releases the lock; the guard forgets it only once the host has accepted the unlock.
  void Unlock() {
    render_->SetRenderLock(0);
    render_ = nullptr;
  }

  KXRender* render_;  // the host holding the lock; nullptr once released
};

class PointerGuard {
 public:
  PointerGuard(UiServices& ui, int shape) : ui_(&ui) { ui_->SetMousePointer(shape); }
  ~PointerGuard() { Release(); }
  PointerGuard(const PointerGuard&) = delete;
  PointerGuard& operator=(const PointerGuard&) = delete;
  // Restores the default pointer now.
  void Release() {
    if (ui_) ui_->SetMousePointer(kPointerDefault);
    ui_ = nullptr;
  }

 private:
  UiServices* ui_;
};

class HiddenGuard {
 public:
  explicit HiddenGuard(forms::Control& control) : control_(&control) {
    control_->SetVisible(false);
  }
  ~HiddenGuard() { Release(); }
  HiddenGuard(const HiddenGuard&) = delete;
  HiddenGuard& operator=(const HiddenGuard&) = delete;
  // Shows the control again now.
  void Release() {
    if (control_) control_->SetVisible(true);
    control_ = nullptr;
  }

 private:
  forms::Control* control_;
};

}  // namespace vx
