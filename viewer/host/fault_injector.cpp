/*
 * Keeps a list of armed faults and decides at each host call whether one of them strikes. The Fail
 * functions build a checked rule through MakeRule and add it with Arm; Enter logs the call, counts
 * it and picks the first matching rule. It then either throws at once or stores the error, which
 * the operation must raise with RaisePending after its work. Changes to the rules or to logging go
 * through Update, so that Active stays right.
 */
#include "viewer/host/fault_injector.h"

#include <algorithm>
#include <iterator>

namespace vx::viewer {

bool IsHostOperation(std::string_view operation) {
  return std::find(std::begin(kHostOperations), std::end(kHostOperations), operation) !=
         std::end(kHostOperations);
}

void FaultInjector::Arm(Rule rule) {
  rules_.push_back(std::move(rule));
  Update();
}

FaultInjector::Rule FaultInjector::MakeRule(std::string_view operation, When when,
                                            Failure failure) {
  // Tested before anything is armed, so a refused name leaves the existing rules as they were.
  if (!IsHostOperation(operation))
    throw std::invalid_argument("unknown host operation \"" + std::string(operation) + "\"");
  Rule rule;
  rule.operation = operation;
  rule.when = when;
  rule.failure = std::move(failure);
  return rule;
}

void FaultInjector::FailAlways(std::string_view operation, Failure failure) {
  Arm(MakeRule(operation, When::Always, std::move(failure)));
}

void FaultInjector::FailOnCall(std::string_view operation, std::uint64_t n, Failure failure) {
  Rule rule = MakeRule(operation, When::OnCall, std::move(failure));
  rule.n = n;
  Arm(std::move(rule));
}

void FaultInjector::FailForItems(std::string_view operation, std::vector<ItemId> items,
                                 Failure failure) {
  Rule rule = MakeRule(operation, When::ForItems, std::move(failure));
  // Repeated items collapse in the set. An empty list arms a rule that never matches but still
  // keeps Active true.
  rule.items.insert(items.begin(), items.end());
  Arm(std::move(rule));
}

void FaultInjector::FailForObjects(std::string_view operation, std::vector<std::string> objectIds,
                                   Failure failure) {
  Rule rule = MakeRule(operation, When::ForObjects, std::move(failure));
  for (std::string& id : objectIds)
    rule.objects.insert(std::move(id));
  Arm(std::move(rule));
}

void FaultInjector::Disarm(std::string_view operation) {
  // The call counts go with the rules, so a fault armed again counts from 1.
  std::erase_if(rules_, [&](const Rule& r) { return r.operation == operation; });
  Update();
}

void FaultInjector::DisarmAll() {
  rules_.clear();
  Update();
}

void FaultInjector::EnableCallLog(bool on) {
  logging_ = on;
  Update();
}

bool FaultInjector::Enter(std::string_view operation, ItemId item, std::string_view objectId,
                          std::string_view arguments) {
  // Logging comes before the faults, so a call that is made to fail is in the log as well.
  if (logging_) {
    std::string line(operation);
    if (!arguments.empty()) line.append(" ").append(arguments);
    log_.push_back(std::move(line));
  }
  const Rule* strike = nullptr;
  for (Rule& rule : rules_) {
    if (rule.operation != operation) continue;
    ++rule.calls;  // every rule of the operation counts, so Nth-call faults stay exact
    bool hit = false;
    switch (rule.when) {
      case When::Always:
        hit = true;
        break;
      case When::OnCall:
        // The count was raised just above, so n = 1 strikes the first call after arming and n = 0
        // strikes none.
        hit = rule.calls == rule.n;
        break;
      case When::ForItems:
        // Item 0 matches no rule, even one that lists 0.
        hit = item != 0 && rule.items.count(item) != 0;
        break;
      case When::ForObjects:
        hit = !objectId.empty() && rule.objects.count(std::string(objectId)) != 0;
        break;
    }
    // The earliest armed match wins, but the loop runs on so that later rules count this call too.
    if (hit && !strike) strike = &rule;
  }
  if (!strike) return false;
  RuntimeError error(strike->failure.number, strike->failure.description, strike->failure.source);
  if (strike->failure.strike == Strike::Before) throw error;
  pending_ = std::move(error);
  return true;
}

void FaultInjector::RaisePending() {
  // Call this only after Enter returned true, as pending_ must hold an error. It is emptied before
  // the throw, so nothing stays pending afterwards.
  RuntimeError error = std::move(*pending_);
  pending_.reset();
  throw error;
}

}  // namespace vx::viewer
