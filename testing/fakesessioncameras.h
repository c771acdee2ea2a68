#pragma once
// HTTP cameras that hand out pictures only inside a session, on top of FakeServer: each
// connection reads one request, answers it as the camera would and closes. The answers are
// chosen by the request's method and target, so one server plays the whole session.
#include <functional>
#include <string>

#include "testing/fakecamera.h"
#include "testing/fakeserver.h"

namespace vdl::testing {

// Answers the one request of each connection with answer(request), then closes.
FakeServer::Script AnswerEach(std::function<std::string(const HttpRequest&)> answer);

// A still picture with its Content-Length.
std::string PictureReply(const std::string& jpeg);
// A push-stream reply carrying the pictures, ended by the close.
std::string PushReply(const std::vector<std::string>& pictures);

}  // namespace vdl::testing
