#pragma once
// The reader program: `vdlmread A B` serves one reader link, A being its command port and B the
// station's OK port, and ends when told to, when the station closes the link, or after 10 s
// in which the station sent nothing (keep-alives included).
//
// VDLMREAD_SILENCE_MS, when set to a positive number, replaces those 10 s. The station never
// sets it; it lets tests see the silence exit without waiting for it.
namespace vdl::reader {

// Returns the process's exit code: 0 after serving, 2 for bad arguments, 1 when the link
// could not be set up.
int RunReaderProgram(int argc, char** argv);

}  // namespace vdl::reader
