/*
 * Holds the connection's details, moved in once and then exposed only through const accessors, so
 * the getter's threads read them without a lock.
 */
#include "engine/streams/tstreamgetter.h"

#include <utility>

namespace vdl::engine {

tstreamgetter::tstreamgetter(std::string host, std::string path, std::string scheme,
                             std::string user, std::string password, int tag)
    : host_(std::move(host)),
      path_(std::move(path)),
      scheme_(std::move(scheme)),
      user_(std::move(user)),
      password_(std::move(password)),
      tag_(tag) {}

}  // namespace vdl::engine
