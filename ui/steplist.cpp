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
    for (const auto& step : steps_) {
        if (trace) trace->push_back(step.name);
        try {
            step.work();
        } catch (...) {
            const std::string message = vdl::platform::CurrentErrorMessage();
            if (step.policy == StepPolicy::Fatal)
                return StepFailure{step.name, step.guard_text, message};
            if (ignored_error) ignored_error(step.name + ": " + message);
        }
    }
    return std::nullopt;
}

std::vector<std::string> StepList::Names() const {
    std::vector<std::string> out;
    for (const auto& s : steps_) out.push_back(s.name);
    return out;
}

}  // namespace vdl::ui
