/*
 * Turns one fixed-size request record into the bytes of its reply. Both HandleRequest forms copy
 * the text into request_ and call Handle, which starts reply_, has the client table admit the
 * client and, when the password was right, runs DispatchCommand. A command leaves its results in
 * reply_, payload_ and picture_; Framed then joins them behind the form's head. Framed moves
 * picture_ out and empties payload_, so it must come after the command and can give the full reply
 * only once.
 */
#include "remote/tmessagehandlerthread.h"

#include <cstring>

#include "platform/datetime.h"
#include "platform/thread/td5thread.h"

namespace vdl::remote {

tmessagehandlerthread::tmessagehandlerthread(const RequestEnvironment& env,
                                             ConnectionInfo connection, std::string request_text)
    : env_(env), connection_(std::move(connection)), request_text_(std::move(request_text)) {}

std::string RemoteReply::Bytes() const {
    std::string out = head;
    if (picture) out.append(picture->begin(), picture->end());
    return out;
}

std::optional<RemoteReply> tmessagehandlerthread::HandleRequest() {
    // The exact size keeps the copy below from reading past the text; any other length gives no
    // reply, and the connection closes.
    if (request_text_.size() != tremoterequestrec::kSize) return std::nullopt;
    std::memcpy(request_.bytes.data(), request_text_.data(), tremoterequestrec::kSize);
    // The binary form sends pictures at their own size.
    request_.set_maxwidth(0);
    return Handle(request_.clientregid(), false);
}

// Looks at the first password before the second, so a request that fits both is answered as the
// first.
std::int32_t tmessagehandlerthread::CheckPassword() const {
    const std::string pass = request_.authpass();
    const std::string rap = env_.settings.rap();
    const std::string rap2 = env_.settings.rap2();
    // The HTTP form lower-cases what it parses; the password as written counts too.
    auto matches = [&](const std::string& stored) {
        // For example, a client's Secret is parsed as secret: a stored Secret fails the first
        // comparison and matches the second.
        return pass == stored || (!authpass_as_sent_.empty() && authpass_as_sent_ == stored);
    };
    if (matches(rap)) return RemoteStatusFirstPassword;
    if (matches(rap2)) return RemoteStatusSecondPassword;
    return RemoteStatusBadPassword;
}

RemoteReply tmessagehandlerthread::Framed() {
    const std::size_t picture = picture_ ? picture_->size() : 0;
    // The length counts payload and picture but not the record itself: 20 bytes of payload and a
    // picture of 5000 give 5020, while HeadPrefix gets tremotereplyrec::kSize more. It has to be
    // set before the record's bytes are copied into the head.
    reply_.set_payload_length(static_cast<std::int32_t>(payload_.size() + picture));
    const std::size_t length = tremotereplyrec::kSize + payload_.size() + picture;
    RemoteReply out{HeadPrefix(length), std::move(picture_)};
    out.head.reserve(out.head.size() + tremotereplyrec::kSize + payload_.size());
    out.head.append(reply_.bytes.begin(), reply_.bytes.end());
    out.head += payload_;
    payload_.clear();
    return out;
}

std::optional<RemoteReply> tmessagehandlerthread::Handle(const std::string& key, bool http) {
    reply_.Clear();
    reply_.SetRequest(request_);
    reply_.set_server_time(vdl::platform::ToDateTime(env_.clock->Now()));
    if (http) {
        reply_.set_server_time(kHttpMarkerServerTime);
        reply_.set_starttime(kHttpMarkerStart);
    }
    reply_.set_systemname(env_.settings.racsn().substr(0, 16));
    reply_.set_servername(env_.server_name.substr(0, 16));
    reply_.set_payload_length(0);

    const std::int32_t code = request_.command();
    // A malformed stream closes before any record is made (the reassembler already refuses
    // these codes on the binary form; the HTTP form learns of an unknown word here).
    if (!IsRemoteCommand(code)) return std::nullopt;

    // The password is judged before admission because Admit takes the result, yet these two
    // refusals by the table are answered first, whatever the password was.
    const std::int32_t password = CheckPassword();
    const auto admission = env_.table->Admit(key, connection_.address, connection_.port,
                                             request_.clientregid(), connection_.id, password);
    client_ = admission.record;
    if (admission.status == RemoteStatusAddressMismatch ||
        admission.status == RemoteStatusTooManyClients) {
        // The reply's password field stays kNone on this path, so tracserver::Finished counts the
        // request as unchecked, neither right nor wrong.
        reply_.set_status(admission.status);
        return Framed();
    }
    // The low bit tells right from wrong: 815 and 813 are odd, 802 is even.
    if (password & 1) {
        try {
            DispatchCommand();
        } catch (...) {
            // The reply goes out with the status and payload as far as the command got.
        }
    } else {
        reply_.set_status(password);
    }
    RemoteReply out = Framed();
    // The verdict follows the password alone, so a command that threw or was unknown still counts
    // as a right password.
    out.password = (password & 1) ? PasswordCheck::kRight : PasswordCheck::kWrong;
    return out;
}

void tmessagehandlerthread::StationCommand(const std::function<void()>* hook,
                                           bool camera_checked) {
    if (camera_checked && !CameraChecked()) return;
    if (hook == nullptr) {
        reply_.set_status(RemoteStatusUnknownCommand);
        return;
    }
    // The lambda holds hook by reference, and the function it points to lives in DispatchCommand's
    // frame, so Synchronize must not return before the call has finished.
    vdl::platform::Synchronize([&] {
        try {
            (*hook)();
        } catch (...) {
            // The station command's failure stays on the main thread; the reply still goes.
        }
    });
    if (camera_checked) FillCameraStatus();
}

void tmessagehandlerthread::DispatchCommand() {
    // Success is assumed from the start, so a handler that fails has to overwrite it; a case that
    // just returns, such as kCmdPing, answers with it and no payload.
    reply_.set_status(RemoteStatusOk);
    payload_.clear();
    picture_.reset();
    const RemoteHooks& h = *env_.hooks;
    const std::int32_t code = request_.command();
    const int cam = request_.camnum();
    // A hook the station has not filled in answers "unknown command", never a false "done".
    auto with = [](const auto& fn, auto call) -> std::optional<std::function<void()>> {
        if (!fn) return std::nullopt;
        return std::function<void()>(call);
    };
    // Cases that break leave their call here for StationCommand, and an empty run then means the
    // hook is not set; the other cases answer by themselves and return.
    std::optional<std::function<void()>> run;
    bool camera = false;
    switch (code) {
        case kCmdGetCurrentPic: GetCurrentPicture(); return;
        case kCmdStartAll: run = with(h.StartAllCameras, [&h] { h.StartAllCameras(); }); break;
        case kCmdStopAll: run = with(h.StopAllCameras, [&h] { h.StopAllCameras(); }); break;
        case kCmdGetCamStatus:
        case kCmdGetAlarmLog:
        case kCmdCheckAlarms:
        case kCmdCheckAuth:
        case kCmdGetStatic:
        case kCmdGetCamStatuses:
        case kCmdPing: return;
        case kCmdGetWebcamsDef: SendCameraList(); return;
        case kCmdMonitorCam:
        case kCmdMotionCam:
        case kCmdRecordCam: {
            const int mode = code == kCmdMonitorCam ? 255 : code == kCmdMotionCam ? 254 : 0;
            run = with(h.SetCameraMode, [&h, cam, mode] { h.SetCameraMode(cam, mode); });
            // This flag makes StationCommand check the camera before the call and fill in its
            // status afterwards.
            camera = true;
            break;
        }
        case kCmdStopCam:
            run = with(h.StopCamera, [&h, cam] { h.StopCamera(cam); });
            camera = true;
            break;
        case kCmdEnableCam:
        case kCmdDisableCam: {
            const bool on = code == kCmdEnableCam;
            run = with(h.EnableCamera, [&h, cam, on] { h.EnableCamera(cam, on); });
            camera = true;
            break;
        }
        case kCmdEnableAlarms:
        case kCmdDisableAlarms: {
            const bool on = code == kCmdEnableAlarms;
            run = with(h.SwitchAlarms, [&h, on] { h.SwitchAlarms(on); });
            break;
        }
        case kCmdEnableTimer:
        case kCmdDisableTimer: {
            const bool on = code == kCmdEnableTimer;
            run = with(h.SetSchedulerOn, [&h, on] { h.SetSchedulerOn(on); });
            break;
        }
        case kCmdStartPatrol:
        case kCmdStopPatrol: {
            const bool on = code == kCmdStartPatrol;
            run = with(h.SetCameraPatrol, [&h, cam, on] { h.SetCameraPatrol(cam, on); });
            camera = true;
            break;
        }
        case kCmdListRecordingsText: ListRecordings(true); return;
        case kCmdGetMjpegFileListIos: ListRecordings(false); return;
        case kCmdSetFileName: SetFileName(); return;
        case kCmdGetNextFrame:
        case kCmdGetPreviousFrame:
        case kCmdGetFirstFrame:
        case kCmdGetLastFrame: FrameCommand(code); return;
        case kCmdSetPercentage: SetPercentage(); return;
        case kCmdGetWebcamsData: SendCameraTable(); return;
        case kCmdDoExtraFunction: PtzCommand(12); return;
        default:
            // The codes in this range must stay contiguous and in the order of PtzCommand's keys:
            // kCmdPtzLeft gives 1, the code after it 2, and so on, so a code inserted among them
            // would shift the keys behind it.
            if (code >= kCmdPtzLeft && code <= kCmdPtzGotoPreset) {
                PtzCommand(code - kCmdPtzLeft + 1);
                return;
            }
            // 701 and 735 have no handler.
            reply_.set_status(RemoteStatusUnknownCommand);
            return;
    }
    StationCommand(run ? &*run : nullptr, camera);
}

tmessagehandlerthread_httpreply::tmessagehandlerthread_httpreply(const RequestEnvironment& env,
                                                                 ConnectionInfo connection,
                                                                 std::string request_text,
                                                                 std::string authpass_as_sent)
    : tmessagehandlerthread(env, std::move(connection), std::move(request_text)) {
    // The member belongs to the base class, so it cannot stand in the initializer list and is set
    // once the base is built.
    authpass_as_sent_ = std::move(authpass_as_sent);
}

std::optional<RemoteReply> tmessagehandlerthread_httpreply::HandleRequest() {
    if (request_text_.size() != tremoterequestrec::kSize) return std::nullopt;
    std::memcpy(request_.bytes.data(), request_text_.data(), tremoterequestrec::kSize);
    // The HTTP form's clients are known by their address.
    return Handle(connection_.address, true);
}

// reply_length is the record, payload and picture together, as Framed sums them, without this
// header; a wrong count would make the client misjudge where the reply ends.
std::string tmessagehandlerthread_httpreply::SendHttpHeader(std::size_t reply_length) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(reply_length) + "\r\n\r\n";
}

}  // namespace vdl::remote
