#pragma once

#include <QString>

namespace Quor::Ferlo::Engine {

// Why the audio sink Qt's media player would use cannot open now: the first
// message GStreamer gives for it (for instance "Failed to connect: Connection
// refused" when no sound server answers), or an empty string when it opens.
//
// The player itself never tells: where no sink opens, GStreamer's automatic
// sink plays into a fake one and only warns, so the player reports success
// and a looping sound builds a new pipeline, and warns again, on every pass.
//
// GStreamer is opened on the first call, not at start-up. When it cannot be
// opened the answer is empty: the player is left to report what it finds.
QString soundOutputProblem();

} // namespace Quor::Ferlo::Engine
