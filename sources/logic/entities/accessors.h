#pragma once

#include <QtGlobal>

namespace Quor::Ferlo::Bam {
class Entity;
}

// Small readers shared by the equipment kinds, so that no kind carries a
// copy of its own.
namespace Quor::Ferlo::Logic::Entities {

// The nominal power of a light: "power" of the record's attributes when they
// are a Bam::PowerDesc (tested at run time), else 0.
quint32 powerOf(const Bam::Entity &record);

// A demo on/off value drawn anew on each call: true when the process-wide
// random value is odd.
bool randomOnOff();

} // namespace Quor::Ferlo::Logic::Entities
