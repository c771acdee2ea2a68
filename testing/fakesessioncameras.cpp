/*
 * Plays HTTP cameras that serve one request per connection, building the whole reply before
 * sending it.
 */
#include "testing/fakesessioncameras.h"

namespace vdl::testing {

FakeServer::Script AnswerEach(std::function<std::string(const HttpRequest&)> answer) {
    return [answer = std::move(answer)](FakeConnection& c) {
        const auto request = ReadHttpRequest(c);
        // Without a request, answer is not called and nothing is sent; FakeServer then closes the
        // connection.
        if (!request) return;
        c.Send(answer(*request));
        c.Close();
    };
}

std::string PictureReply(const std::string& jpeg) {
    return HttpReply(200, "OK", {"Content-Type: image/jpeg"}, jpeg);
}

std::string PushReply(const std::vector<std::string>& pictures) {
    MjpegStream stream;
    stream.pictures = pictures;
    return stream.ReplyHead() + stream.Body();
}

}  // namespace vdl::testing
