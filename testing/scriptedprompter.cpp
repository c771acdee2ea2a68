/*
 * Answers the program's dialogs from queues filled by the test and records each one. A call first
 * adds its kind and text to history_, then takes the front of the matching queue. A dialog that
 * finds its queue empty fails the test and gets a cancelling answer, so the code under test can
 * carry on. Answers are used in call order, whatever the dialog's text says.
 */
#include "testing/scriptedprompter.h"

#include <gtest/gtest.h>

namespace vdl::testing {

void ScriptedPrompter::ShowMessage(const std::string& text, vdl::ui::MessageKind) {
    // A message needs no answer, so it uses up no script entry and cannot fail the test.
    history_.push_back({"message", text});
}

vdl::ui::Answer ScriptedPrompter::Ask(const std::string& text, vdl::ui::MessageKind,
                                      vdl::ui::Buttons) {
    // Recorded before the queue is checked, so an unscripted question shows up in the history as
    // well.
    history_.push_back({"ask", text});
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted question: " << text;
        // ADD_FAILURE marks the test as failed but does not leave the function, so an answer is
        // still needed.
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
    // Copied out first, because pop_front destroys the entry.
    auto p = passwords_.front();
    passwords_.pop_front();
    return p;
}

namespace {

// The next scripted choice of one kind; an unscripted one fails the test and cancels.
template <typename T>
std::optional<T> Next(std::deque<std::optional<T>>& script, const char* kind,
                      const std::string& title) {
    // An empty queue differs from an empty entry: a scripted nullopt is a deliberate cancel and
    // passes without a failure, though the caller receives the same value.
    if (script.empty()) {
        ADD_FAILURE() << "unscripted " << kind << " choice: " << title;
        return std::nullopt;
    }
    auto next = script.front();
    script.pop_front();
    return next;
}

}  // namespace

std::optional<std::string> ScriptedPrompter::ChooseOpenFile(const vdl::ui::FileChoice& choice) {
    history_.push_back({"open", choice.title});
    // Keeps the whole request for the test to inspect. Open and save dialogs both write it, so
    // only the latest one is held.
    last_file_ = choice;
    // Open, save and folder dialogs draw from the same paths_ queue. A test must script its paths
    // in the order in which these dialogs appear, across all three kinds.
    return Next(paths_, "open", choice.title);
}

std::optional<std::string> ScriptedPrompter::ChooseSaveFile(const vdl::ui::FileChoice& choice) {
    history_.push_back({"save", choice.title});
    last_file_ = choice;
    return Next(paths_, "save", choice.title);
}

std::optional<std::string> ScriptedPrompter::ChooseFolder(const std::string& title,
                                                          const std::string&) {
    history_.push_back({"folder", title});
    return Next(paths_, "folder", title);
}

std::optional<int> ScriptedPrompter::ChooseFromList(const std::string& title,
                                                    const std::vector<std::string>& items, int) {
    history_.push_back({"list", title});
    // Saved before the index is checked, so the offered entries can be examined after a bad choice
    // too.
    last_list_ = items;
    auto index = Next(indexes_, "list", title);
    // With three items the indexes 0 to 2 are accepted. An empty list accepts none, so only a
    // scripted cancel passes there. A rejected index has already left the queue.
    if (index && (*index < 0 || *index >= static_cast<int>(items.size()))) {
        ADD_FAILURE() << "scripted list index " << *index << " outside " << items.size()
                      << " entries: " << title;
        return std::nullopt;
    }
    return index;
}

std::optional<vdl::ui::FontChoice> ScriptedPrompter::ChooseFont(const std::string& title,
                                                                const vdl::ui::FontChoice&) {
    history_.push_back({"font", title});
    // The font offered as the current one is ignored; the result depends on the script alone.
    return Next(fonts_, "font", title);
}

std::optional<std::uint32_t> ScriptedPrompter::ChooseColour(const std::string& title,
                                                            std::uint32_t) {
    history_.push_back({"colour", title});
    return Next(colours_, "colour", title);
}

std::vector<std::string> ScriptedPrompter::Texts(const std::string& kind) const {
    std::vector<std::string> out;
    // Kinds are the short words stored by the methods above, such as "ask" or "folder", and must
    // match exactly. The texts come in the order shown, repeats included; a kind that never
    // occurred gives an empty list.
    for (const auto& s : history_)
        if (s.kind == kind) out.push_back(s.text);
    return out;
}

}  // namespace vdl::testing
