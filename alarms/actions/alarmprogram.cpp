/*
 * Starts the configured alarm program as a detached process and tells it which camera raised the
 * alarm; without a program name or camera it does nothing.
 */
#include "alarms/actions/alarmprogram.h"

#include "alarms/actions/detachedprocess.h"
#include "engine/camera/twebcam.h"

namespace vdl::alarms {

// Camera 3 named Back Yard gives "-Back Yard" and "-3"; each is one whole argument, so spaces need
// no quoting.
std::vector<std::string> AlarmProgramArguments(int camera_number, const std::string& name) {
    return {"-" + name, "-" + std::to_string(camera_number)};
}

void RunAlarmProgram(AlarmRun& run) {
    const AlarmJob& job = run.Job();
    const std::string program = job.settings.ProgramName();
    if (program.empty() || !job.camera) return;
    StartDetachedProcess(program,
                         AlarmProgramArguments(job.index + 1, job.camera->Settings()->Name()));
}

}  // namespace vdl::alarms
