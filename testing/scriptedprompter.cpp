#include "testing/scriptedprompter.h"

#include <gtest/gtest.h>

namespace vdl::testing {

void ScriptedPrompter::ShowMessage(const std::string& text, vdl::ui::MessageKind) {
    history_.push_back({"message", text});
}

vdl::ui::Answer ScriptedPrompter::Ask(const std::string& text, vdl::ui::MessageKind,
                                      vdl::ui::Buttons) {
    history_.push_back({"ask", text});
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted question: " << text;
        return vdl::ui::Answer::Cancel;
    }
    const auto a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<std::string> ScriptedPrompter::AskPassword(const std::string& caption) {
    history_.push_back({"password", caption});
    if (passwords_.empty()) {
        ADD_FAILURE() << "unscripted password prompt: " << caption;
        return std::nullopt;
    }
    auto p = passwords_.front();
    passwords_.pop_front();
    return p;
}

std::vector<std::string> ScriptedPrompter::Texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& s : history_)
        if (s.kind == kind) out.push_back(s.text);
    return out;
}

}  // namespace vdl::testing
