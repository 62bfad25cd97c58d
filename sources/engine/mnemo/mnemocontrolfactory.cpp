/*
 * Makes the scene control for a piece of equipment in two lookups: its type number gives a class
 * name through a constant array, and the name gives a creator through a hash. The hash comes from
 * a process-wide table behind one mutex, filled by registerBuiltinControls on first use. Readers
 * take a copy under the lock and then search and call creators without it. Shading types have a
 * second set of names, picked by a setting read for each control. When either lookup finds
 * nothing, no control is made.
 */
#include "engine/mnemo/mnemocontrolfactory.h"

#include "logic/entities/engineryshell.h"
#include "logic/entities/entityoptions.h"

#include <QMutex>

#include <array>

namespace Quor::Ferlo::Engine {

namespace {

// A function-local static is built on its first use, so the mutex is ready even when another
// file's static initialiser asks for the table.
QMutex &tableMutex()
{
    static QMutex mutex;
    return mutex;
}

// Hands out the shared object itself, so the caller must hold tableMutex() for as long as it uses
// the reference.
MnemoControlCreators &table()
{
    // registerBuiltinControls fills a local object while the caller already holds the mutex. It
    // must therefore not call global() or editGlobal(): the mutex is not recursive and the thread
    // would wait for itself.
    static MnemoControlCreators creators = [] {
        MnemoControlCreators built;
        registerBuiltinControls(built);
        return built;
    }();
    return creators;
}

// The control class of each enginery type 0..70; a null entry has none.
// Shading types (32..34) take the suffix "_" when items travel.
constexpr std::array<const char *, 71> s_classes{
    "SwitchingLightControl",                                  // 0
    "DimmingLightControl",                                    // 1
    "TunableWhiteLightControl",                               // 2
    "RgbLightControl",                                        // 3
    "RgbwLightControl",                                       // 4
    "DynamicLightControl",                                    // 5
    "LightSensorControl",                                     // 6
    "PresenceSensorControl",                                  // 7
    "LightingAreaControl",                                    // 8
    "EmergencyUnitControl",                                   // 9
    "DoorControl",                                            // 10
    "TurnstileControl",                                       // 11
    "AudioRendererControl",                                   // 12
    "VideoRendererControl",                                   // 13
    "PoolControl",                                            // 14
    "WaterMeterControl",                                      // 15 ColdWaterMeter
    "WaterMeterControl",                                      // 16 HotWaterMeter
    "WaterMeterControl",                                      // 17 WasteWaterMeter
    "TemperatureSensorControl",                               // 18
    "ThermoregulatorControl",                                 // 19
    "FanControl",                                             // 20
    "HeatedFloorControl",                                     // 21
    nullptr,                                                  // 22 Stove
    nullptr,                                                  // 23 Panel
    "CameraControl",                                          // 24
    "DoorPhoneControl",                                       // 25
    nullptr,                                                  // 26 Scenario
    nullptr,                                                  // 27 PushSensor
    "FireSensorControl",                                      // 28
    "IntruderSensorControl",                                  // 29
    "LeakageSensorControl",                                   // 30
    nullptr,                                                  // 31 MotionSensor
    "ShutterControl",                                         // 32
    "CurtainControl",                                         // 33
    "BlindControl",                                           // 34
    nullptr,                                                  // 35 Screen
    "MeetingRoomControl",                                     // 36
    "WorkplaceControl",                                       // 37
    "VentilationUnitControl",                                 // 38
    "ElectricAirHeaterControl",                               // 39
    "WaterAirHeaterControl",                                  // 40
    "WaterAirCoolerControl",                                  // 41
    "RecuperatorControl",                                     // 42 PlateRecuperator
    "RecuperatorControl",                                     // 43 RotorRecuperator
    "RecuperatorControl",                                     // 44 CoolantRecuperator
    "RecuperatorControl",                                     // 45 BypassRecuperator
    "DuctFanControl",                                         // 46 InflowDuctFan
    "DuctFanControl",                                         // 47 OutflowDuctFan
    "AirFilterControl",                                       // 48 InflowAirFilter
    "AirFilterControl",                                       // 49 OutflowAirFilter
    "AirValveControl",                                        // 50 InflowAirValve
    "AirValveControl",                                        // 51 OutflowAirValve
    "WaterValveControl",                                      // 52 HeaterWaterValve
    "WaterValveControl",                                      // 53 CoolerWaterValve
    "WaterPumpControl",                                       // 54 HeaterWaterPump
    "WaterPumpControl",                                       // 55 CoolerWaterPump
    "ThermoSensorControl",                                    // 56 DuctTemperatureSensor
    "ThermoSensorControl",                                    // 57 ImmersionTemperatureSensor
    "DuctHumidifierControl",                                  // 58
    "DuctHumiditySensorControl",                              // 59
    "AirPressureSensorControl",                               // 60 AirDifferentialPressureSensor
    "CapillaryThermostatControl",                             // 61
    "AirPipeControl",                                         // 62 InflowAirPipe
    "AirPipeControl",                                         // 63 OutflowAirPipe
    "DashboardControl",                                       // 64
    "PortalControl",                                          // 65
    "ButtonControl",                                          // 66
    "SelectorControl",                                        // 67
    "IndicatorControl",                                       // 68
    "RegulatorControl",                                       // 69
    "EditorControl",                                          // 70
};

// Relies on Shutter, Curtain and Blind having neighbouring numbers; a type numbered between them
// would get the "_" suffix too.
bool isShading(int type)
{
    return type >= int(Bam::EngineryType::Shutter) && type <= int(Bam::EngineryType::Blind);
}

} // namespace

MnemoControlCreators MnemoControlCreators::global()
{
    // The returned copy is built before the lock is destroyed, so an edit cannot run in the middle
    // of it. QHash shares its data until one side changes, which keeps the copy cheap, and a later
    // edit leaves copies already handed out as they were.
    QMutexLocker lock(&tableMutex());
    return table();
}

void MnemoControlCreators::editGlobal(const std::function<void(MnemoControlCreators &)> &edit)
{
    // The callback runs with the mutex held. Calling global() or editGlobal() from it would
    // deadlock, as would createMnemoControl() with its default table argument. The reference it
    // receives must not be kept after it returns.
    QMutexLocker lock(&tableMutex());
    edit(table());
}

// The type number is the array index, so entries must stay in enum order. Type 34 gives
// "BlindControl", or "BlindControl_" with shadingItems; type 3 gives "RgbLightControl" either way;
// 71 gives an empty string. The result must match the key under which add() files the class,
// otherwise the lookup finds no creator.
QString mnemoControlClass(Bam::EngineryType::Enum type, bool shadingItems)
{
    const int t = int(type);
    // The range tests come first because a negative number cast to size_t would index far outside
    // the array.
    if (t < 0 || t >= int(s_classes.size()) || !s_classes[size_t(t)])
        return QString();
    QString name = QLatin1String(s_classes[size_t(t)]);
    if (shadingItems && isShading(t))
        name += QLatin1Char('_');
    return name;
}

bool shadingItemsInUse()
{
    return Logic::Entities::EntityOptions::current().usesItems();
}

// The default argument copies the global table under the lock at each call. A caller that makes
// many controls can take one copy and pass it in, so that they all come from the same set of
// creators.
MnemoControl *createMnemoControl(Logic::Entities::EngineryShell *equipment, const MnemoControlCreators &creators)
{
    Q_ASSERT(equipment);
    const QString name = mnemoControlClass(equipment->type(), shadingItemsInUse());
    if (name.isEmpty())
        return nullptr;
    // One search serves both the presence test and the call. The caller takes over the new
    // control, which has no parent to delete it.
    const auto creator = creators.controls.constFind(name);
    return creator == creators.controls.constEnd() ? nullptr : (*creator)(equipment);
}

} // namespace Quor::Ferlo::Engine
