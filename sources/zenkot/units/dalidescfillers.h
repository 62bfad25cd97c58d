#pragma once

#include "zenkot/dalidevices.h"
#include "zenkot/units/ilbkprovidercouple.h"
#include "zenkot/units/jilbkdali.h"

// Gateway side: device descriptors filled from a couple's current values.
// A filler only adds to the part it is given and needs its interface; the
// builders skip a filler whose interface the couple does not implement.
namespace Quor::Ferlo::Zenkot {

void fillVantoroDeviceInfo(const JILbkDaliDevice &device, VantoroInfo &info);
void fillDaliDeviceInfo(const JILbkDaliDevice &device, OstrelDaliInfo &info);
void fillVantoroInfo(const JILbkVantoroInfo &source, VantoroInfo &info);
// The interface's address is not copied: the bus address is the device's.
void fillOstrelDaliInfo(const JILbkOstrelDaliInfo &source, OstrelDaliInfo &info);
// Appends: called twice, every type is listed twice.
void fillDaliTypeDesc(const JILbkDaliTypeInfo &source, DaliDesc &desc);
void fillDaliLightingDesc(const JILbkDaliLighting &source, DaliDesc &desc);
void fillCombiSensDesc(const JILbkDaliCombiSens &source, DaliDesc &desc);
void fillCombiLightDesc(const JILbkDaliCombiLight &source, DaliDesc &desc);
void fillCombiPresenceDesc(const JILbkDaliCombiPresence &source, DaliDesc &desc);
void fillDali2Desc(const JILbkDali2Desc &source, Dali2Desc &desc);
// The instance's own index is 0; the couple's index goes to instanceIndex.
void fillDali2Instance(const JILbkDali2Instance &source, Dali2Instance &instance);
void fillDali2LightSensorInstance(const JILbkDali2LightSensor &source, Dali2Instance &instance);
void fillDali2PresenceSensorInstance(const JILbkDali2PresenceSensor &source, Dali2Instance &instance);

// What a provider kind is on a DALI bus: the descriptor that describes it
// and the part of that descriptor its couple fills.
struct DaliProviderKind
{
    enum Device { NoDevice, Vantoro, Dali1, Dali2 };
    enum Role { OtherRole, Lighting, CombiLight, CombiPresence, LightSensor, PresenceSensor };
    Device device = NoDevice;
    Role role = OtherRole;
};
DaliProviderKind daliProviderKind(Bam::ProviderType::Enum type);

// A new descriptor (count 0) of the couple, by the provider's kind. Without
// a couple the descriptor stays empty.
VantoroDevice *makeVantoroDevice(Bam::ProviderType::Enum type, const ILbkProviderCouple *couple);
DefaultDaliDevice *makeDefaultDaliDevice(Bam::ProviderType::Enum type, const ILbkProviderCouple *couple);
// With one instance, index 0.
DefaultDali2Device *makeDefaultDali2Device(Bam::ProviderType::Enum type, const ILbkProviderCouple *couple);

} // namespace Quor::Ferlo::Zenkot
