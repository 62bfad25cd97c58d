#pragma once

#include "zenkot/dalidevices.h"
#include "zenkot/units/jifrldali.h"

// Client side: a device descriptor written into a DALI device object's units
// through its interface setters, as confirmed local values; nothing is sent.
// An optional field that is absent leaves its unit alone; a list is always
// written (an empty list empties the unit). The descriptor is not changed.
namespace Quor::Ferlo::Zenkot {

void applyVantoroInfo(const VantoroInfo &info, JIFRLVantoroInfo &target);
void applyOstrelDaliInfo(const OstrelDaliInfo &info, JIFRLOstrelDaliInfo &target);
void applyDaliTypeDesc(const DaliDesc &desc, JIFRLDaliTypeInfo &target);
void applyDaliLightingDesc(const DaliDesc &desc, JIFRLDaliLighting &target);
void applyCombiSensDesc(const DaliDesc &desc, JIFRLDaliCombiSens &target);
void applyCombiLightDesc(const DaliDesc &desc, JIFRLDaliCombiLight &target);
// Sensitivity before delay.
void applyCombiPresenceDesc(const DaliDesc &desc, JIFRLDaliCombiPresence &target);
void applyDali2Desc(const Dali2Desc &desc, JIFRLDali2Desc &target);
// index, type and rawEvent are not applied.
void applyDali2Instance(const Dali2Instance &instance, JIFRLDali2Instance &target);
void applyDali2LightSensorInstance(const Dali2Instance &instance, JIFRLDali2LightSensor &target);
// Hold time before report time.
void applyDali2PresenceSensorInstance(const Dali2Instance &instance, JIFRLDali2PresenceSensor &target);

} // namespace Quor::Ferlo::Zenkot
