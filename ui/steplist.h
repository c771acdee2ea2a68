#pragma once
// An ordered list of named start-up or close steps. Each step has a policy: a fatal step's
// failure ends the list and is reported with its guard text; an ignored step's failure is
// logged and the next step runs. Every step that runs is written to the trace, so the order
// the station relies on can be checked.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vdl::ui {

enum class StepPolicy { Fatal, Ignored };

struct Step {
    std::string name;
    StepPolicy policy = StepPolicy::Fatal;
    // Shown above the error message when a fatal step fails.
    std::string guard_text;
    std::function<void()> work;
};

struct StepFailure {
    std::string step;
    std::string guard_text;
    std::string message;
};

class StepList {
  public:
    StepList& Add(std::string name, StepPolicy policy, std::string guard_text,
                  std::function<void()> work);
    // Runs the steps in order; names go to trace (when given) as each step begins, failures
    // of ignored steps to ignored_error. Returns the fatal failure that ended the list.
    std::optional<StepFailure> Run(std::vector<std::string>* trace,
                                   const std::function<void(const std::string&)>& ignored_error);
    std::vector<std::string> Names() const;

  private:
    std::vector<Step> steps_;
};

}  // namespace vdl::ui
