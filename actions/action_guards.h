// Guards for what the action driver suspends besides the rendering lock and the pointer: the
// host's tree updates and render parameter 500. Like the guards in control/busy.h, each undoes
// its effect when released; Release() reports a failure to undo, while the destructor (reached
// when an error unwinds) undoes quietly so that the first error is the one reported.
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

// Suspends the host's tree updates (EnableTreeUpdates 0) and resumes them (1).
class TreeUpdatesGuard {
 public:
  explicit TreeUpdatesGuard(KXTree& tree) : tree_(&tree) { tree_->EnableTreeUpdates(0); }
  ~TreeUpdatesGuard() {
    if (!tree_) return;
    try {
      tree_->EnableTreeUpdates(1);
    } catch (...) {  // the error that unwinds is the one to report
    }
  }
  TreeUpdatesGuard(const TreeUpdatesGuard&) = delete;
  TreeUpdatesGuard& operator=(const TreeUpdatesGuard&) = delete;
  // Resumes the updates now; a failure is raised.
  void Release() {
    KXTree* t = std::exchange(tree_, nullptr);
    if (t) t->EnableTreeUpdates(1);
  }

 private:
  KXTree* tree_;
};

// Sets render parameter 500 back to 0 when released; optionally sets it to 1 when made.
class ActionParamGuard {
 public:
  ActionParamGuard(KXRender& render, bool raise) : render_(&render) {
    if (raise) render_->SetParam(kActionParam, Variant(std::int16_t{1}));
  }
  ~ActionParamGuard() {
    if (!render_) return;
    try {
      render_->SetParam(kActionParam, Variant(std::int16_t{0}));
    } catch (...) {  // the error that unwinds is the one to report
    }
  }
  ActionParamGuard(const ActionParamGuard&) = delete;
  ActionParamGuard& operator=(const ActionParamGuard&) = delete;
  // Sets the parameter back to 0 now; a failure is raised.
  void Release() {
    KXRender* r = std::exchange(render_, nullptr);
    if (r) r->SetParam(kActionParam, Variant(std::int16_t{0}));
  }

 private:
  KXRender* render_;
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
