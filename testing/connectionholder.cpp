/*
 * Starts a Python script as a separate process and turns its printed report into a flag and two
 * counts. The constructor fixes the run; Finish has to be called before the getters mean anything.
 */
#include "testing/connectionholder.h"

#include <cstdio>

#include "testing/sourcedir.h"

namespace vdl::testing {

ConnectionHolder::ConnectionHolder(const std::string& source, const std::string& host, int port,
                                   int count, std::chrono::seconds run, Reopen reopen)
    : process_("/usr/bin/python3",
               {SourceDir() + "/testing/connectionholder.py", source, host, std::to_string(port),
                std::to_string(count), std::to_string(run.count()),
                reopen == Reopen::kAtOnce ? "at-once" : "next-tick"},
               PeerOptions{.output = PeerOutput::kCapture}) {}

bool ConnectionHolder::Finish(std::chrono::seconds timeout) {
    if (!process_.Started()) return false;
    output_ = process_.ReadAll(timeout);
    // Set before the report is looked for, so this and the output can still be read when Finish
    // returns false.
    held_all_ = output_.find("holding\n") != std::string::npos;
    const auto at = output_.find("opened ");
    if (at == std::string::npos) return false;
    return std::sscanf(output_.c_str() + at, "opened %d closed %d", &opened_, &closed_) == 2;
}

}  // namespace vdl::testing
