#pragma once
// What the camera engine raises in the alarm manager. The alarm manager lives above the
// engine and implements this; the program-wide context holds it (nullptr until it exists,
// and then the engine raises nothing). Both are called on the main thread with the camera's
// zero-based index; the alarm manager decides itself whether an alarm is raised.
namespace vdl::engine {

class twebcam;

class CameraAlarms {
  public:
    virtual ~CameraAlarms() = default;
    virtual void MotionAlarm(int index) = 0;
    virtual void ConnectionLostAlarm(int index) = 0;
    // The camera manager is about to free the camera: alarm actions still working with it
    // must end first (they are joined here).
    virtual void CameraGoing(const twebcam& camera) = 0;
};

}  // namespace vdl::engine
