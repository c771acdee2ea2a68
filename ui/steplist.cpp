/*
 * Collects steps through chained Add calls and runs them in that order through GuardStartupStep,
 * turning a failure into either a returned StepFailure or a message to a callback.
 */
#include "ui/steplist.h"

#include "platform/guard.h"

namespace vdl::ui {

StepList& StepList::Add(std::string name, StepPolicy policy, std::string guard_text,
                        std::function<void()> work) {
    steps_.push_back({std::move(name), policy, std::move(guard_text), std::move(work)});
    return *this;
}

std::optional<StepFailure> StepList::Run(
    std::vector<std::string>* trace, const std::function<void(const std::string&)>& ignored_error) {
    int number = 0;
    for (const auto& step : steps_) {
        ++number;
        // Traced before the work starts, so a step that fails is in the trace too.
        if (trace) trace->push_back(step.name);
        // The number passed to the guard counts from 1.
        const auto r = vdl::platform::GuardStartupStep(number, step.guard_text, step.work);
        if (r.ok) continue;
        if (step.policy == StepPolicy::Fatal)
            return StepFailure{step.name, r.guard_text, r.message};
        // Without a callback the ignored failure is dropped and the loop goes on.
        if (ignored_error) ignored_error(step.name + ": " + r.message);
    }
    return std::nullopt;
}

std::vector<std::string> StepList::Names() const {
    std::vector<std::string> out;
    for (const auto& s : steps_) out.push_back(s.name);
    return out;
}

}  // namespace vdl::ui
