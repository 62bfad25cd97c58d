/*
 * Defines the skin's colours as a small class tree in which a member is both a plain field and a
 * property found by its name. The macros generate field and property together, so the two cannot
 * drift apart, and they are undefined again at the end to keep them out of including files. Blocks
 * for the application, windows and bars derive straight from ColorsBlock, while those of the
 * subginery kinds go through BaseSubgineryColors and share its members. A block travels in a
 * QVariant under its own metatype; colorsBlockIn gets it back as a base pointer, and readProperty
 * then reads a member through the meta-object the block names.
 */
#pragma once

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QVariant>

// The colour blocks of the skin: copyable value types (gadgets) whose
// members are public fields, each a read-write property of its own name
// without a change signal. QML writes them with grouped properties
// (`lighting.main: "#FFD700"`); the scene reads the fields directly.
//
// Invariant: a block is only ever compared with `!=`, which always answers
// "different", so that writing a block property always stores the copy and
// notifies (the skin's bindings rely on that).

// A colour member: invalid until a skin file sets it.
#define FERLO_BLOCK_COLOUR(NAME) \
    Q_PROPERTY(QColor NAME MEMBER NAME) \
public: \
    QColor NAME;

// A line thickness of the lighting block: 0 until a skin file sets it.
#define FERLO_BLOCK_THICKNESS(NAME) \
    Q_PROPERTY(double NAME MEMBER NAME) \
public: \
    double NAME = 0.0;

// Every block names its own meta-object, so that a member can be read by
// name through a reference to the base.
#define FERLO_COLOURS_BLOCK_META \
public: \
    const QMetaObject *blockMetaObject() const override { return &staticMetaObject; }

namespace Quor::Ferlo::Logic {

// Common base that lets code handle a block of unknown kind. It has no fields, and its assignment
// is not virtual, so assigning through a ColorsBlock reference leaves the colours of the target as
// they were; copy a block as its concrete type. The friend operator!= takes the base, and
// argument-dependent lookup finds it for the derived blocks too, so they need no operator of their
// own.
class ColorsBlock
{
    // Q_GADGET gives a static meta-object without making the class a QObject, which could not be
    // copied. It also ends in a private section, hence the access label that follows.
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")

public:
    // The copy operations are spelled out because the class declares its own destructor; blocks
    // must stay default-constructible and copyable to be held in a QVariant.
    ColorsBlock() = default;
    ColorsBlock(const ColorsBlock &) = default;
    ColorsBlock &operator=(const ColorsBlock &) = default;
    // Virtual functions make the class polymorphic, which the dynamic_cast to the most derived
    // object in readProperty depends on.
    virtual ~ColorsBlock();

    // staticMetaObject is a separate static member in each gadget class, so this body names the
    // base's only. A derived block that left out the override would be searched with its parent's
    // meta-object, and its own members would not be found.
    virtual const QMetaObject *blockMetaObject() const { return &staticMetaObject; }

    // The member of that name; an invalid variant when the block has none.
    QVariant readProperty(const char *name) const;

    // Always true: see the invariant above.
    friend bool operator!=(const ColorsBlock &, const ColorsBlock &) { return true; }
};

// Derives straight from ColorsBlock, so it has none of the members that the subginery blocks
// share: asking it for "main" by name gives an invalid variant.
class ApplicationColors : public ColorsBlock
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(background)
    FERLO_BLOCK_COLOUR(vignette)
    FERLO_BLOCK_COLOUR(common)
    FERLO_BLOCK_COLOUR(gray)
    FERLO_BLOCK_COLOUR(system1)
    FERLO_BLOCK_COLOUR(system2)
    FERLO_BLOCK_COLOUR(system3)
};

// The main colour here is a member of this class and unrelated to the one in BaseSubgineryColors.
// Its background is likewise separate from that of ApplicationColors; setting one does not touch
// the other.
class WindowColors : public ColorsBlock
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(background)
    FERLO_BLOCK_COLOUR(main)
    FERLO_BLOCK_COLOUR(accent)
    FERLO_BLOCK_COLOUR(disabled)
    FERLO_BLOCK_COLOUR(controls)
    FERLO_BLOCK_COLOUR(controlsDisabled)
};

// The signature colour of each subginery kind, and two neutrals.
class SubgineryColors : public ColorsBlock
{
    // One flat colour per kind, stored apart from the main colour of the kind's own block; nothing
    // in these classes keeps the two equal. Names are matched exactly, so the member is found as
    // "generics", while "generic" gives an invalid variant.
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(lighting)
    FERLO_BLOCK_COLOUR(access)
    FERLO_BLOCK_COLOUR(multiroom)
    FERLO_BLOCK_COLOUR(water)
    FERLO_BLOCK_COLOUR(climate)
    FERLO_BLOCK_COLOUR(handling)
    FERLO_BLOCK_COLOUR(alarm)
    FERLO_BLOCK_COLOUR(mechanics)
    FERLO_BLOCK_COLOUR(common)
    FERLO_BLOCK_COLOUR(gray)
    FERLO_BLOCK_COLOUR(coworking)
    FERLO_BLOCK_COLOUR(air)
    FERLO_BLOCK_COLOUR(shading)
    FERLO_BLOCK_COLOUR(generics)
    FERLO_BLOCK_COLOUR(heating)
    FERLO_BLOCK_COLOUR(cooling)
    FERLO_BLOCK_COLOUR(electricity)
    FERLO_BLOCK_COLOUR(gas)
};

// Several bars share this one block, and the prefix of a member tells which one it belongs to. The
// prefix is part of the property name: the divider is found as "eventsBarDivider", not as
// "divider".
class CommonBarColors : public ColorsBlock
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(eventsBarBackground)
    FERLO_BLOCK_COLOUR(eventsBarTopBorder)
    FERLO_BLOCK_COLOUR(eventsBarDivider)
    FERLO_BLOCK_COLOUR(eventsBarLCT3)
    FERLO_BLOCK_COLOUR(eventsBarLCT4)
    FERLO_BLOCK_COLOUR(eventsBarLCT5)
    FERLO_BLOCK_COLOUR(centerModalBarBackground)
    FERLO_BLOCK_COLOUR(centerModalBarWorkspace)
    FERLO_BLOCK_COLOUR(centerModalBarText)
    FERLO_BLOCK_COLOUR(preferencesBarSectionDivider)
    FERLO_BLOCK_COLOUR(preferencesBarSelectedTabName)
    FERLO_BLOCK_COLOUR(pinpadProgressUnknown)
    FERLO_BLOCK_COLOUR(pinpadProgressCorrect)
    FERLO_BLOCK_COLOUR(pinpadProgressWrong)
    FERLO_BLOCK_COLOUR(sliderCtrlBorder)
};

// What every subginery block has: its main colour and the fills of a
// control that is invalid or hidden (transparent until a skin sets them).
class BaseSubgineryColors : public ColorsBlock
{
    // Derived blocks inherit these as properties too, because a gadget's meta-object links to that
    // of its base class. That is how "main" is found in a LightingSubgineryColors although that
    // class does not declare it.
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(main)
    FERLO_BLOCK_COLOUR(mainFill)
    FERLO_BLOCK_COLOUR(mainBorder)
    Q_PROPERTY(QColor invalid MEMBER invalid)
    Q_PROPERTY(QColor invisible MEMBER invisible)

public:
    // Written by hand because the colour macro has no place for a default. Qt::transparent is a
    // valid QColor with alpha 0, unlike the default-constructed colour of the other members, so
    // isValid() does not tell whether a skin has set it.
    QColor invalid = QColor(Qt::transparent);
    // Kinds that need their own hidden colour add a prefixed member beside this one, such as
    // switchingLightInvisible or intruderSensorInvisible.
    QColor invisible = QColor(Qt::transparent);
};

// The five light kinds share one shape: a prefix and six members.
#define FERLO_LIGHT_KIND(PREFIX) \
    FERLO_BLOCK_COLOUR(PREFIX##Invisible) \
    FERLO_BLOCK_COLOUR(PREFIX##Fill) \
    FERLO_BLOCK_COLOUR(PREFIX##Border) \
    FERLO_BLOCK_COLOUR(PREFIX##BorderPressed) \
    FERLO_BLOCK_THICKNESS(PREFIX##BorderThickness) \
    FERLO_BLOCK_THICKNESS(PREFIX##BorderThicknessPressed)

// Each FERLO_LIGHT_KIND line adds six properties, four colours and two thicknesses: switchingLight
// yields switchingLightFill as a QColor and switchingLightBorderThickness as a double. The five
// lines thus make 30 members, and a change to the macro reaches all five kinds at once. A reader
// that goes by name must expect either type in the variant. Among the emergency test results, each
// one except Unknown has a second colour for the same result with a timeout.
class LightingSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(lightInvalid)
    FERLO_BLOCK_COLOUR(flyLight)
    FERLO_LIGHT_KIND(switchingLight)
    FERLO_LIGHT_KIND(dimmingLight)
    FERLO_LIGHT_KIND(rgbLight)
    FERLO_LIGHT_KIND(dynamicLight)
    FERLO_LIGHT_KIND(twLight)
    FERLO_BLOCK_COLOUR(lightSensorFill0)
    FERLO_BLOCK_COLOUR(lightSensorFill1)
    FERLO_BLOCK_THICKNESS(lightSensorBorderThickness)
    FERLO_BLOCK_THICKNESS(lightSensorBorderThicknessPressed)
    FERLO_BLOCK_COLOUR(presenceSensorFill0)
    FERLO_BLOCK_COLOUR(presenceSensorFill1)
    FERLO_BLOCK_THICKNESS(presenceSensorBorderThickness)
    FERLO_BLOCK_THICKNESS(presenceSensorBorderThicknessPressed)
    FERLO_BLOCK_COLOUR(lightingAreaFill)
    FERLO_BLOCK_COLOUR(lightingAreaBorder)
    FERLO_BLOCK_COLOUR(lightingAreaBorderPressed)
    FERLO_BLOCK_THICKNESS(lightingAreaBorderThickness)
    FERLO_BLOCK_THICKNESS(lightingAreaBorderThicknessPressed)
    FERLO_BLOCK_COLOUR(lightingAreaGraphIsOn)
    FERLO_BLOCK_COLOUR(lightingAreaGraphIsOff)
    FERLO_BLOCK_COLOUR(emergencyBarTableHeader)
    FERLO_BLOCK_COLOUR(emergencyBarTableRow)
    FERLO_BLOCK_COLOUR(emergencyUnitChargeLevelHi)
    FERLO_BLOCK_COLOUR(emergencyUnitChargeLevelNormal)
    FERLO_BLOCK_COLOUR(emergencyUnitChargeLevelLow)
    FERLO_BLOCK_COLOUR(emergencyUnitChargeLevelUndefined)
    FERLO_BLOCK_COLOUR(emergencyUnitModeRest)
    FERLO_BLOCK_COLOUR(emergencyUnitModeNormal)
    FERLO_BLOCK_COLOUR(emergencyUnitModeInhibit)
    FERLO_BLOCK_COLOUR(emergencyUnitModeHardwiredInhibit)
    FERLO_BLOCK_COLOUR(emergencyUnitModeEmergency)
    FERLO_BLOCK_COLOUR(emergencyUnitModeExtendedEmergency)
    FERLO_BLOCK_COLOUR(emergencyUnitModeFunctionTest)
    FERLO_BLOCK_COLOUR(emergencyUnitModeDurationTest)
    FERLO_BLOCK_COLOUR(emergencyUnitModeUnknown)
    FERLO_BLOCK_COLOUR(emergencyUnitBorder)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultFailed)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultFailedAndTimeOut)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultInterrupted)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultInterruptedAndTimeOut)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultPending)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultPendingAndTimeOut)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultInProgress)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultInProgressAndTimeOut)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultPassed)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultPassedAndTimeOut)
    FERLO_BLOCK_COLOUR(emergencyUnitTestResultUnknown)
};

// Doors and turnstiles have a green and two reds each, while the turnstile gate has one green and
// one red; there is no turnstileGateRed2 to ask for.
class AccessSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(doorGreen)
    FERLO_BLOCK_COLOUR(doorRed)
    FERLO_BLOCK_COLOUR(doorRed2)
    FERLO_BLOCK_COLOUR(turnstileGreen)
    FERLO_BLOCK_COLOUR(turnstileRed)
    FERLO_BLOCK_COLOUR(turnstileRed2)
    FERLO_BLOCK_COLOUR(turnstileGateGreen)
    FERLO_BLOCK_COLOUR(turnstileGateRed)
};

// Audio and video renderers have the same four parts, frame, state, label and click; only the
// video renderer adds a zone.
class MultiroomSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(audioRendererFrame)
    FERLO_BLOCK_COLOUR(audioRendererState)
    FERLO_BLOCK_COLOUR(audioRendererLabel)
    FERLO_BLOCK_COLOUR(audioRendererClick)
    FERLO_BLOCK_COLOUR(videoRendererFrame)
    FERLO_BLOCK_COLOUR(videoRendererState)
    FERLO_BLOCK_COLOUR(videoRendererLabel)
    FERLO_BLOCK_COLOUR(videoRendererClick)
    FERLO_BLOCK_COLOUR(videoRendererZone)
};

// The pool control is drawn from three colours, while each of the three meter kinds has just a
// fill and no border of its own.
class WaterSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(poolControlFrame)
    FERLO_BLOCK_COLOUR(poolControlClick)
    FERLO_BLOCK_COLOUR(poolControlZone)
    FERLO_BLOCK_COLOUR(waterMeterColdFill)
    FERLO_BLOCK_COLOUR(waterMeterHotFill)
    FERLO_BLOCK_COLOUR(waterMeterWasteFill)
};

// Two groups told apart by prefix: bar for the temperatures and the preset background,
// thermoLegend for the legend's fill and outline.
class ClimateSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(barCurrentTemperature)
    FERLO_BLOCK_COLOUR(barTargetTemperature)
    FERLO_BLOCK_COLOUR(barPresetBackground)
    FERLO_BLOCK_COLOUR(thermoLegendBackground)
    FERLO_BLOCK_COLOUR(thermoLegendBorder)
};

// doorPhoneInvalid exists beside the inherited invalid colour, and the two are set separately. It
// starts as an invalid QColor, whereas the inherited one starts transparent; the camera has no
// such member.
class HandlingSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(cameraFrame)
    FERLO_BLOCK_COLOUR(cameraBeam)
    FERLO_BLOCK_COLOUR(doorPhoneFrame)
    FERLO_BLOCK_COLOUR(doorPhoneBeam)
    FERLO_BLOCK_COLOUR(doorPhoneInvalid)
};

// Fire, intruder and leakage sensors share the shape fill, border and sign. Only the intruder
// sensor has an invisible colour of its own; for the others the block offers the inherited one.
class AlarmSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(fireSensorFill)
    FERLO_BLOCK_COLOUR(fireSensorBorder)
    FERLO_BLOCK_COLOUR(fireSensorSign)
    FERLO_BLOCK_COLOUR(intruderSensorFill)
    FERLO_BLOCK_COLOUR(intruderSensorBorder)
    FERLO_BLOCK_COLOUR(intruderSensorSign)
    FERLO_BLOCK_COLOUR(intruderSensorInvisible)
    FERLO_BLOCK_COLOUR(leakageSensorFill)
    FERLO_BLOCK_COLOUR(leakageSensorBorder)
    FERLO_BLOCK_COLOUR(leakageSensorSign)
};

// Shutters, curtains and blinds: a frame, a roll and a click area each.
#define FERLO_MOVING_SHADES \
    FERLO_BLOCK_COLOUR(shutterFrame) \
    FERLO_BLOCK_COLOUR(shutterRoll) \
    FERLO_BLOCK_COLOUR(shutterClick) \
    FERLO_BLOCK_COLOUR(curtainFrame) \
    FERLO_BLOCK_COLOUR(curtainRoll) \
    FERLO_BLOCK_COLOUR(curtainClick) \
    FERLO_BLOCK_COLOUR(blindFrame) \
    FERLO_BLOCK_COLOUR(blindRoll) \
    FERLO_BLOCK_COLOUR(blindClick)

// Takes its members from the macro that ShadingSubgineryColors also uses. The names are the same
// but the fields are not shared: setting shutterFrame here leaves the shading block's shutterFrame
// alone, while editing the macro changes both classes.
class MechanicsSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_MOVING_SHADES
};

// Two parallel sets of the same five states, one for the status bar and one for the meeting rooms.
// A state added to one set needs its counterpart in the other to keep them parallel.
class CoworkingSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(barStatusFree)
    FERLO_BLOCK_COLOUR(barStatusTentative)
    FERLO_BLOCK_COLOUR(barStatusBusy)
    FERLO_BLOCK_COLOUR(barStatusNoData)
    FERLO_BLOCK_COLOUR(barStatusUnknown)
    FERLO_BLOCK_COLOUR(meetingRoomFree)
    FERLO_BLOCK_COLOUR(meetingRoomTentative)
    FERLO_BLOCK_COLOUR(meetingRoomBusy)
    FERLO_BLOCK_COLOUR(meetingRoomNoData)
    FERLO_BLOCK_COLOUR(meetingRoomUnknown)
};

// An air device drawn with a fill and a border.
#define FERLO_AIR_DEVICE(PREFIX) \
    FERLO_BLOCK_COLOUR(PREFIX##Fill) \
    FERLO_BLOCK_COLOUR(PREFIX##Border)

// Each FERLO_AIR_DEVICE line adds two colours, so airFilter yields airFilterFill and
// airFilterBorder, and the eleven devices make 22. The disabled and error colours exist for the
// inward flow only.
class AirSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_BLOCK_COLOUR(inFlow)
    FERLO_BLOCK_COLOUR(outFlow)
    FERLO_BLOCK_COLOUR(inDisabled)
    FERLO_BLOCK_COLOUR(inError)
    FERLO_BLOCK_COLOUR(ventilationUnitSurfaceFill)
    FERLO_BLOCK_COLOUR(ventilationUnitPipeFill)
    FERLO_AIR_DEVICE(airFilter)
    FERLO_AIR_DEVICE(airValve)
    FERLO_AIR_DEVICE(airRecuperator)
    FERLO_AIR_DEVICE(ductFan)
    FERLO_AIR_DEVICE(ductHumiditySensor)
    FERLO_AIR_DEVICE(ductHumidifier)
    FERLO_AIR_DEVICE(airPressureSensor)
    FERLO_AIR_DEVICE(capillaryThermostat)
    FERLO_AIR_DEVICE(electricAirHeater)
    FERLO_AIR_DEVICE(waterAirCooler)
    FERLO_AIR_DEVICE(waterAirHeater)
};

// Has the same nine shade colours as MechanicsSubgineryColors and adds two for the shutter
// control.
class ShadingSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
    FERLO_MOVING_SHADES
    FERLO_BLOCK_COLOUR(shutterCtrlBackground)
    FERLO_BLOCK_COLOUR(shutterCtrlBorder)
};

// Kinds with nothing beyond the main colour.
class GenericSubgineryColors : public BaseSubgineryColors
{
    // Even without new members the class needs its own gadget and override: the inherited one
    // would answer with the meta-object of BaseSubgineryColors, and so with that class's name.
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
};

// A class of its own rather than an alias, because an alias would share the metatype and a variant
// could no longer tell heating from the other kinds.
class HeatingSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
};

// Starts with the same defaults as the heating block: the three main colours invalid, the other
// two transparent.
class CoolingSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
};

// A member added here would belong to this kind alone; one meant for all subginery kinds goes into
// BaseSubgineryColors.
class ElectricitySubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
};

// Listed, like its siblings, in colorsBlockIn and among the metatypes below; a new kind needs both
// entries.
class GasSubgineryColors : public BaseSubgineryColors
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "anonymous")
    FERLO_COLOURS_BLOCK_META
};

// The block a variant holds (any of the classes above), or null.
const ColorsBlock *colorsBlockIn(const QVariant &value);

} // namespace Quor::Ferlo::Logic

#undef FERLO_LIGHT_KIND
#undef FERLO_MOVING_SHADES
#undef FERLO_AIR_DEVICE
#undef FERLO_COLOURS_BLOCK_META
#undef FERLO_BLOCK_THICKNESS
#undef FERLO_BLOCK_COLOUR

// These stand outside the namespace, with full names, because the macro specialises a Qt template.
// They give each block the metatype id that colorsBlockIn compares. ColorsBlock itself is not
// declared, as a variant holds concrete blocks.
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::ApplicationColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::WindowColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::SubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::CommonBarColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::BaseSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::LightingSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::AccessSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::MultiroomSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::WaterSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::ClimateSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::HandlingSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::AlarmSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::MechanicsSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::CoworkingSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::AirSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::ShadingSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::GenericSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::HeatingSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::CoolingSubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::ElectricitySubgineryColors)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::GasSubgineryColors)
