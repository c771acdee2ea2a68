#pragma once
// Choosing a model for a camera: the model's addresses and connection settings are copied
// into the camera's settings record. The pan-tilt-zoom addresses, the preset template and the
// preset count are not copied; they are read from the model at run time.
#include "engine/models/tcameradefinition.h"
#include "engine/camera/twebcamsettings.h"

namespace vdl::engine {

// Copies the paths (the still and motion paths and the small and medium size parts are cut to
// the camera's 127 characters), the size and quality variants, the channel settings, the
// connection type, the click style (its low byte) and the authentication scheme. Extra
// function n is taken from the model only when the camera's own entry n has no address, so
// a function the operator set up on the camera survives a change of model.
void CopyModelIntoCamera(const tcameradefinition& model, twebcamsettings& camera);

}  // namespace vdl::engine
