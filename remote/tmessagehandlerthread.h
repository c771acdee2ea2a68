#pragma once
// One remote request, handled on a request worker: the client check, the password check, the
// command, and the reply's bytes. It never touches a socket: the network thread sends what
// HandleRequest gives back. Station state is reached only through main-thread hand-offs.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "remote/clienttable.h"
#include "remote/frameboard.h"
#include "remote/picturesnapshot.h"
#include "remote/remotehooks.h"
#include "remote/scaledpictures.h"
#include "remote/tracsettingsrec.h"
#include "remote/tremotereplyrec.h"
#include "remote/tremoterequestrec.h"

namespace vdl::remote {

// What a request needs of its server; outlives every request (the server joins its workers
// before it goes).
struct RequestEnvironment {
    tracsettingsrec settings;  // the server's own copy
    std::string server_name;   // cut before its first "-"
    ClientTable* table = nullptr;
    vdl::platform::Clock* clock = nullptr;
    const RemoteHooks* hooks = nullptr;
    FrameBoard* board = nullptr;
    ScaledPictures* pictures = nullptr;
    PictureHandOffs* picture_handoffs = nullptr;
};

// What the password check of a request found; none when the request was refused before it.
enum class PasswordCheck { kNone, kRight, kWrong };

// A reply's bytes: its own head (the HTTP header, the reply record, a payload of its own) and
// then, for a picture, the frame's bytes as they lie, shared with every client of that frame.
struct RemoteReply {
    std::string head;
    std::shared_ptr<const std::vector<std::uint8_t>> picture;
    PasswordCheck password = PasswordCheck::kNone;
    // The whole reply in one text.
    std::string Bytes() const;
};

struct ConnectionInfo {
    std::string address;
    std::int32_t port = 0;
    std::uint16_t id = 0;
};

// The longest wait of the current-picture command for a frame newer than the client's.
inline constexpr std::chrono::milliseconds kNewFrameWait{490};

class tmessagehandlerthread {
  public:
    tmessagehandlerthread(const RequestEnvironment& env, ConnectionInfo connection,
                          std::string request_text);
    virtual ~tmessagehandlerthread() = default;

    // The reply's bytes; nullopt when the connection is to close without one.
    virtual std::optional<RemoteReply> HandleRequest();

    // 815 (first password), 813 (second) or 802.
    std::int32_t CheckPassword() const;
    void DispatchCommand();

    const tremotereplyrec& Reply() const { return reply_; }
    const std::string& Payload() const { return payload_; }

  protected:
    // Steps shared by both forms; the client table key differs.
    std::optional<RemoteReply> Handle(const std::string& key, bool http);
    // What goes before the reply record, for a reply record and payload of length bytes.
    virtual std::string HeadPrefix(std::size_t) const { return {}; }
    RemoteReply Framed();

    // Handlers.
    void GetCurrentPicture();
    void SendCameraList();
    void SendCameraTable();
    void StationCommand(const std::function<void()>* hook, bool camera_checked);
    void ListRecordings(bool text);
    void SetFileName();
    void FrameCommand(std::int32_t code);
    void SetPercentage();
    // Keys 1..10 the model's moves, 11 its preset, 12 the camera's extra function.
    void PtzCommand(int key);

    bool CameraChecked();
    void FillCameraStatus();
    void ScalePicture(std::string& jpeg) const;

    const RequestEnvironment& env_;
    ConnectionInfo connection_;
    std::string request_text_;
    tremoterequestrec request_;
    tremotereplyrec reply_;
    std::string payload_;
    // The picture sent after payload_, shared with other clients of its frame.
    std::shared_ptr<const std::vector<std::uint8_t>> picture_;
    std::shared_ptr<tclientauthrecord> client_;
    // The password as the HTTP client wrote it (case kept); empty for the binary form.
    std::string authpass_as_sent_;
};

class tmessagehandlerthread_httpreply : public tmessagehandlerthread {
  public:
    // request_text: the 152 bytes of the parsed record.
    tmessagehandlerthread_httpreply(const RequestEnvironment& env, ConnectionInfo connection,
                                    std::string request_text, std::string authpass_as_sent);
    std::optional<RemoteReply> HandleRequest() override;
    static std::string SendHttpHeader(std::size_t reply_length);

  protected:
    std::string HeadPrefix(std::size_t length) const override { return SendHttpHeader(length); }
};

}  // namespace vdl::remote
