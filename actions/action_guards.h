// Guards for what the action driver suspends besides the rendering lock and the pointer: the
// host's tree updates and render parameter 500. Like the guards in control/busy.h, each undoes
// its effect when released; Release() reports a failure to undo, while the destructor (reached
// when an error unwinds, or after a failed Release) undoes quietly so that the first error is
// the one reported.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "host/kx_render.h"
#include "host/kx_tree.h"
#include "platform/error.h"

namespace vx {

// The render parameter the driver raises to 1 while it shows or hides items exclusively and
// sets back to 0 at the end of every action.
inline constexpr std::int32_t kActionParam = 500;

// Suspends the host's tree updates (EnableTreeUpdates 0) and resumes them (1). A suspending
// call that fails is not answered with a resume: the suspension was not taken, and a resume
// would end one that someone else holds. The guard forgets the suspension only once the host
// has accepted the resume; the destructor tries again when a resume failed.
class TreeUpdatesGuard {
 public:
  explicit TreeUpdatesGuard(KXTree& tree) : tree_(&tree) { tree_->EnableTreeUpdates(0); }
  ~TreeUpdatesGuard() {
    for (int attempt = 0; tree_ && attempt < kAttempts; ++attempt) {
      try {
        Release();
      } catch (...) {  // the error that unwinds is the one to report
      }
    }
  }
  TreeUpdatesGuard(const TreeUpdatesGuard&) = delete;
  TreeUpdatesGuard& operator=(const TreeUpdatesGuard&) = delete;
  // Resumes the updates now; a failure is raised, and the guard still holds the suspension,
  // so that its destructor tries again.
  void Release() {
    if (!tree_) return;
    tree_->EnableTreeUpdates(1);
    tree_ = nullptr;
  }

 private:
  // How often the destructor tries to resume.
  static constexpr int kAttempts = 2;

  KXTree* tree_;  // the host whose updates are suspended; nullptr once resumed
};

// Sets render parameter 500 back to 0 when released; optionally sets it to 1 when made. A
// failing raise is not answered with a reset: the parameter was not raised by this action, and
// a reset would end the raise of someone else. The guard forgets the parameter only once a
// reset succeeded, and the destructor tries again when one failed.
class ActionParamGuard {
 public:
  ActionParamGuard(KXRender& render, bool raise) : render_(&render) {
    if (raise) render_->SetParam(kActionParam, Variant(std::int16_t{1}));
  }
  ~ActionParamGuard() {
    for (int attempt = 0; render_ && attempt < kAttempts; ++attempt) {
      try {
        Release();
      } catch (...) {  // the error that unwinds is the one to report
      }
    }
  }
  ActionParamGuard(const ActionParamGuard&) = delete;
  ActionParamGuard& operator=(const ActionParamGuard&) = delete;
  // Sets the parameter back to 0 now; a failure is raised, and the guard tries again when it
  // is destroyed.
  void Release() {
    if (!render_) return;
    Reset();
    render_ = nullptr;
  }

 private:
  // How often the destructor tries to reset.
  static constexpr int kAttempts = 2;
  void Reset() { render_->SetParam(kActionParam, Variant(std::int16_t{0})); }

  KXRender* render_;  // the host to reset the parameter on; nullptr once reset
};

// Runs `undo` when left, unless dismissed: for clean-up that only an error path needs.
template <typename Undo>
class UnlessDismissed {
 public:
  explicit UnlessDismissed(Undo undo) : undo_(std::move(undo)) {}
  ~UnlessDismissed() {
    if (undo_) (*undo_)();
  }
  UnlessDismissed(const UnlessDismissed&) = delete;
  UnlessDismissed& operator=(const UnlessDismissed&) = delete;
  // The clean-up is no longer needed.
  void Dismiss() { undo_.reset(); }

 private:
  std::optional<Undo> undo_;
};

}  // namespace vx
