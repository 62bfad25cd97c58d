#include "demoplan.h"

#include <QJsonArray>
#include <QtMath>

#include <cmath>

namespace DemoProject {

namespace PlantLook {

namespace {

// Pixels per centimetre on the labels' plane: half the scene's height over
// the half-height the 45° field of view spans there.
double pixelsPerCm()
{
    return sceneHeight / 2 / (eyeHeight * std::tan(qDegreesToRadians(22.5)));
}

} // namespace

double planX(double windowX, double lookX)
{
    return lookX + (windowX - 640.0) / pixelsPerCm();
}

double planY(double windowY, double lookY)
{
    return lookY - (windowY - sceneTop - sceneHeight / 2) / pixelsPerCm();
}

bool centreOf(int unit, QPointF *centre)
{
    static const QVector<QPair<int, QPointF>> looks{
        {291, {centreX, centreY}},
        {330, {hallCentreX, centreY}},
    };
    for (const auto &look : looks) {
        if (look.first == unit) {
            *centre = look.second;
            return true;
        }
    }
    return false;
}

} // namespace PlantLook

namespace {

using E = EngineryType;

// The plant room's two columns of air parts in its close look.
const double airLeft = PlantLook::planX(PlantLook::leftColumn);
const double airRight = PlantLook::planX(PlantLook::rightColumn);
// The hall's: its unit stands between them, as the plant room's does.
const double hallLeft = PlantLook::planX(PlantLook::leftColumn, PlantLook::hallCentreX);
const double hallRight = PlantLook::planX(PlantLook::rightColumn, PlantLook::hallCentreX);
const double hallUnitX = (hallLeft + hallRight) / 2;
using S = SubgineryType;

QJsonObject ingredient(int provider, const char *type, int index)
{
    return QJsonObject{{QStringLiteral("id"), provider},
                       {QStringLiteral("type"), QLatin1String(type)},
                       {QStringLiteral("index"), index}};
}

QJsonObject recipe(const char *type, const QJsonArray &ingredients)
{
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("ingredients"), ingredients}};
}

// The usual recipe: one provider doing the whole job.
QJsonObject solid(int provider)
{
    return recipe("Simple", {ingredient(provider, "Solid", 0)});
}

QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> pairs)
{
    QJsonObject o;
    for (const auto &pair : pairs)
        o.insert(pair.first, pair.second);
    return o;
}

QJsonObject named(const char *name, const char *title, int index)
{
    return QJsonObject{{QStringLiteral("name"), QLatin1String(name)},
                       {QStringLiteral("title"), QString::fromUtf8(title)},
                       {QStringLiteral("index"), index}};
}

QJsonObject with(QJsonObject o, const char *key, const QJsonValue &value)
{
    o.insert(QLatin1String(key), value);
    return o;
}

QJsonObject scenario(int index, int number, const char *name, const char *color)
{
    return QJsonObject{{QStringLiteral("index"), index},
                       {QStringLiteral("number"), number},
                       {QStringLiteral("name"), QLatin1String(name)},
                       {QStringLiteral("color"), QLatin1String(color)}};
}

QJsonObject thermoControl()
{
    return QJsonObject{
        {QStringLiteral("target"), QJsonObject{{QStringLiteral("min"), 288.15},
                                               {QStringLiteral("max"), 303.15},
                                               {QStringLiteral("step"), 0.5}}},
        {QStringLiteral("presets"), QJsonArray{"Manual", "Auto", "Comfort"}},
        {QStringLiteral("modes"), QJsonArray{"Auto", "Cooling", "Heating", "Ventilation"}},
        {QStringLiteral("fanSpeedModes"), QJsonArray{"Auto", "Low", "Medium", "High"}},
        {QStringLiteral("louverModes"), QJsonArray{"Auto", "Horizontal", "Vertical"}},
    };
}

// A second kind of room controller: set-points in whole degrees, presets
// without Auto, heating only.
QJsonObject dayNightControl()
{
    return QJsonObject{
        {QStringLiteral("target"), QJsonObject{{QStringLiteral("min"), 289.15},
                                               {QStringLiteral("max"), 299.15},
                                               {QStringLiteral("step"), 1.0}}},
        {QStringLiteral("presets"), QJsonArray{"Day", "Night", "Standby", "Comfort"}},
        {QStringLiteral("modes"), QJsonArray{"Auto", "Heating", "Stop"}},
    };
}

QJsonObject displayName(const char *name)
{
    return QJsonObject{{QStringLiteral("displayName"), QLatin1String(name)}};
}

} // namespace

const QVector<Floor> &floors()
{
    static const QVector<Floor> list{
        {502, QStringLiteral("Floor 1"), 601, QRectF(0, 0, 2000, 1200)},
        {503, QStringLiteral("Floor 2"), 602, QRectF(0, 0, 2000, 1200)},
    };
    return list;
}

const QVector<Room> &rooms()
{
    static const QVector<Room> list{
        {504, QStringLiteral("Lobby"), QStringLiteral("Entrance lobby"), 502, QRectF(0, 0, 800, 600)},
        {505, QStringLiteral("Office 101"), QStringLiteral("Office 101"), 502, QRectF(800, 0, 600, 600)},
        {506, QStringLiteral("Blue room"), QStringLiteral("Meeting room Blue"), 502, QRectF(1400, 0, 600, 600)},
        {507, QStringLiteral("Open space"), QStringLiteral("Open space"), 502, QRectF(0, 600, 2000, 600)},
        {508, QStringLiteral("Office 201"), QStringLiteral("Office 201"), 503, QRectF(0, 0, 800, 600)},
        {509, QStringLiteral("Green room"), QStringLiteral("Meeting room Green"), 503, QRectF(800, 0, 600, 600)},
        {510, QStringLiteral("Coworking"), QStringLiteral("Coworking"), 503, QRectF(1400, 0, 600, 600)},
        {511, QStringLiteral("Plant room"), QStringLiteral("Plant room"), 503, QRectF(0, 600, 600, 600)},
        {512, QStringLiteral("Hall"), QStringLiteral("Hall"), 503, QRectF(600, 600, 1400, 600)},
    };
    return list;
}

const QVector<Wall> &walls()
{
    static const QVector<Wall> list{
        // Floor 1: the entrance in the south front, glass around the Blue room.
        {502, QLineF(0, 0, 2000, 0), false, {{300, 460}}},
        {502, QLineF(0, 1200, 2000, 1200), false, {}},
        {502, QLineF(0, 0, 0, 1200), false, {}},
        {502, QLineF(2000, 0, 2000, 1200), false, {}},
        {502, QLineF(800, 0, 800, 600), false, {{420, 520}}},
        {502, QLineF(1400, 0, 1400, 600), true, {{430, 520}}},
        {502, QLineF(0, 600, 800, 600), false, {{500, 640}}},
        {502, QLineF(800, 600, 1400, 600), false, {{450, 550}}},
        {502, QLineF(1400, 600, 2000, 600), true, {{80, 170}}},
        // Floor 2: rooms off the hall, glass between the Green room and the coworking.
        {503, QLineF(0, 0, 2000, 0), false, {}},
        {503, QLineF(0, 1200, 2000, 1200), false, {}},
        {503, QLineF(0, 0, 0, 1200), false, {}},
        {503, QLineF(2000, 0, 2000, 1200), false, {}},
        {503, QLineF(800, 0, 800, 600), false, {}},
        {503, QLineF(1400, 0, 1400, 600), true, {}},
        {503, QLineF(0, 600, 800, 600), false, {{650, 750}}},
        {503, QLineF(800, 600, 1400, 600), true, {{250, 350}}},
        {503, QLineF(1400, 600, 2000, 600), false, {{250, 350}}},
        {503, QLineF(600, 600, 600, 1200), false, {{200, 300}}},
    };
    return list;
}

const QVector<Furniture> &furniture()
{
    static const QVector<Furniture> list{
        {502, QRectF(1060, 200, 160, 80), 75},  // office desk
        {502, QRectF(220, 1000, 160, 80), 75},  // open-space desks
        {502, QRectF(620, 1000, 160, 80), 75},
        {502, QRectF(1420, 1000, 160, 80), 75},
        {502, QRectF(1720, 1000, 160, 80), 75},
        {502, QRectF(520, 380, 200, 60), 45},   // lobby bench
        {503, QRectF(300, 200, 160, 80), 75},   // office desk
        {503, QRectF(1200, 1000, 300, 80), 45}, // hall sofa
    };
    return list;
}

const QVector<Duct> &ducts()
{
    static const QVector<Duct> list{
        {503, QRectF(airLeft - 15, 620, 30, 560), 215, 245},
        {503, QRectF(airRight - 15, 620, 30, 560), 215, 245},
        {503, QRectF(airLeft + 15, 885, 90 - airLeft - 15, 30), 215, 245}, // unit to the supply duct
        // The hall's second unit between its supply and exhaust ducts.
        {503, QRectF(hallLeft - 15, 620, 30, 560), 215, 245},
        {503, QRectF(hallRight - 15, 620, 30, 560), 215, 245},
        {503, QRectF(hallLeft + 15, 885, hallUnitX - 120 - hallLeft - 15, 30), 215, 245},
    };
    return list;
}

const QVector<Device> &devices()
{
    static const QVector<Device> list{
        // Recipes name only providers that both the client and the demo
        // gateway build (DALI, Vantoro and LoRa devices, and the mailboxes,
        // which the gateway never looks up), so a demo run logs no misses.
        // Open space: the lighting area shares its DALI devices with three
        // lamps and both sensors; the push button of the sensor device is its own.
        // The area's strip lies between the lamps and the desks, where the
        // room's view sees it over the south wall.
        {201, E::DimmingLight, QStringLiteral("Dimmer"), 507, 500, 900, Marker::Lamp,
         object({{"power", 40}, {"lowerLimit", 10}, {"upperLimit", 95}, {"positionCount", 18}}), solid(101)},
        {202, E::SwitchingLight, QStringLiteral("Ceiling light"), 507, 1000, 900, Marker::Lamp,
         object({{"power", 60}}), solid(102)},
        {203, E::TunableWhiteLight, QStringLiteral("Tunable white"), 507, 1500, 900, Marker::Lamp,
         object({{"power", 35}, {"lowerLimit", 10}, {"upperLimit", 95}, {"positionCount", 18},
                 {"warmestColor", 2700}, {"coolestColor", 6500}}),
         solid(103)},
        {204, E::LightSensor, QStringLiteral("Light sensor"), 507, 750, 1050, Marker::Sensor, {}, solid(104)},
        {205, E::PresenceSensor, QStringLiteral("Presence sensor"), 507, 1250, 1050, Marker::Sensor, {}, solid(105)},
        {206, E::LightingArea, QStringLiteral("Open space area"), 507, 1000, 950, Marker::Area, {},
         recipe("Piecemeal", {ingredient(101, "Actuation", 0), ingredient(102, "Actuation", 1),
                              ingredient(103, "Actuation", 2), ingredient(104, "Luminosity", 0),
                              ingredient(105, "Presence", 0), ingredient(106, "Button", 0)})},
        // Lobby: coloured light in both RGB forms, the emergency exit light,
        // the entrance camera and door phone.
        {211, E::RgbLight, QStringLiteral("RGB strip"), 504, 150, 150, Marker::Lamp, object({{"power", 24}}),
         solid(108)},
        {212, E::RgbLight, QStringLiteral("RGB spots"), 504, 400, 300, Marker::Lamp, object({{"power", 30}}),
         recipe("Rgb", {ingredient(111, "Red", 0), ingredient(112, "Green", 1), ingredient(113, "Blue", 2)})},
        {213, E::RgbwLight, QStringLiteral("Wall washer"), 504, 650, 150, Marker::Lamp, object({{"power", 45}}),
         recipe("Rgbw", {ingredient(114, "Red", 0), ingredient(115, "Green", 1), ingredient(116, "Blue", 2),
                         ingredient(117, "White", 3)})},
        {214, E::DynamicLight, QStringLiteral("Facade light"), 504, 150, 450, Marker::Lamp,
         object({{"scenarios", QJsonArray{scenario(0, 1, "Sunrise", "#ffa040"), scenario(1, 2, "Ocean", "#2060ff"),
                                          scenario(2, 3, "Forest", "#30c050")}}}),
         solid(131)},
        {215, E::EmergencyUnit, QStringLiteral("Exit light"), 504, 380, 60, Marker::Lamp, {}, solid(107)},
        {216, E::Camera, QStringLiteral("Entrance camera"), 504, 60, 540, Marker::Camera,
         object({{"url", "rtsp://127.0.0.1:8554/entrance"}, {"codec", "Auto"}, {"player", "FFmpeg"}}), {}},
        // The door phone's box gives it a scene control (which draws nothing)
        // for the call's bar.
        {217, E::DoorPhone, QStringLiteral("Entrance door"), 504, 380, 20, Marker::Wallbox,
         object({{"sip", object({{"address", "sip:entrance@127.0.0.1"},
                                 {"dtmfCommands", QJsonArray{object({{"tag", "Unlock"}, {"value", "*1#"}})}}})},
                 {"video", object({{"source", "Camera"}, {"id", 216}})}}),
         {}},
        {218, E::Scenario, QStringLiteral("Welcome"), 504, 740, 520, Marker::Wallbox,
         object({{"title", "Welcome"}, {"icon", 3}}), {}},
        {219, E::IntruderSensor, QStringLiteral("Entrance guard"), 504, 380, 160, Marker::Zone, {}, {}},
        {220, E::Portal, QStringLiteral("To the plant room"), 504, 740, 400, Marker::Wallbox,
         object({{"title", "Plant room"}, {"locationID", 511}}), {}},
        {221, E::Dashboard, QStringLiteral("Log viewer"), 504, 740, 280, Marker::Wallbox,
         object({{"title", "Log viewer"}, {"url", "http://127.0.0.1:58080/fmtLog"}}), {}},
        // A second camera whose name sorts before the first one's, and the lobby's touch panel.
        {222, E::Camera, QStringLiteral("Courtyard camera"), 504, 740, 590, Marker::Camera,
         object({{"url", "rtsp://127.0.0.1:8554/courtyard"}, {"codec", "Mjpeg"}, {"player", "Auto"}}), {}},
        {223, E::Panel, QStringLiteral("Lobby panel"), 504, 740, 160, Marker::Wallbox,
         object({{"type", "Quorin407"}, {"serial", "PNL-0001"}}), {}},
        // Office 101: climate, shading, a fire sensor and the generic engineries.
        // Its close view looks south at the windows; the generic engineries hang
        // on the west wall, the thermostats on the east one, both in sight.
        {231, E::TemperatureSensor, QStringLiteral("Temperature"), 505, 1380, 200, Marker::Wallbox, {}, {}},
        {232, E::Thermoregulator, QStringLiteral("Thermostat"), 505, 1380, 330, Marker::Wallbox, thermoControl(), {}},
        // The office's second temperature sensor: its climate charts two.
        {1450, E::TemperatureSensor, QStringLiteral("Temperature 2"), 505, 1240, 330, Marker::Wallbox, {}, {}},
        {233, E::Fan, QStringLiteral("Fan"), 505, 1100, 330, Marker::Ceiling, {}, {}},
        {234, E::HeatedFloor, QStringLiteral("Heated floor"), 505, 1100, 450, Marker::FloorMat, {}, {}},
        {235, E::Blind, QStringLiteral("Blind"), 505, 920, 0, Marker::Window, object({{"direction", "CloseDown"}}), {}},
        {236, E::Curtain, QStringLiteral("Curtain"), 505, 1100, 0, Marker::Window,
         object({{"direction", "CloseCenter"}}), {}},
        {237, E::Shutter, QStringLiteral("Shutter"), 505, 1280, 0, Marker::Window, {}, {}},
        {238, E::FireSensor, QStringLiteral("Smoke detector"), 505, 960, 200, Marker::Zone, {}, {}},
        {239, E::Button, QStringLiteral("Coffee machine"), 505, 830, 110, Marker::Wallbox,
         object({{"title", "Coffee machine"},
                 {"on", object({{"title", "Brewing"}, {"color", "#2e7d32"}})},
                 {"off", object({{"title", "Idle"}, {"color", "#9e9e9e"}})},
                 {"confirmable", false}}),
         {}},
        {240, E::Selector, QStringLiteral("Office mode"), 505, 830, 168, Marker::Wallbox,
         object({{"title", "Office mode"},
                 {"modes", QJsonArray{with(named("work", "Work", 0), "color", "#1e88e5"),
                                      with(named("meeting", "Meeting", 1), "color", "#8e24aa"),
                                      with(named("away", "Away", 2), "color", "#757575")}},
                 {"confirmable", true}}),
         {}},
        {241, E::Regulator, QStringLiteral("Fresh air"), 505, 830, 226, Marker::Wallbox,
         object({{"title", "Fresh air"}, {"min", 0}, {"max", 100}, {"step", 5}, {"base", 40}, {"precision", 0},
                 {"confirmable", false}}),
         {}},
        {242, E::Editor, QStringLiteral("Notice board"), 505, 830, 284, Marker::Wallbox,
         object({{"title", "Notice board"},
                 {"forms", QJsonArray{with(with(named("notice", "Notice", 0), "loggable", true), "confirmable", false),
                                      with(with(named("duty", "On duty", 1), "loggable", true), "confirmable", true)}}}),
         {}},
        // A local page from the archive's resources folder.
        {244, E::Dashboard, QStringLiteral("Coffee recipes"), 505, 830, 400, Marker::Wallbox,
         object({{"title", "Coffee recipes"}, {"url", "mnemo:coffee.html"}}), {}},
        {243, E::Indicator, QStringLiteral("Power monitor"), 505, 830, 342, Marker::Wallbox,
         object({{"title", "Power monitor"},
                 {"metrics", QJsonArray{object({{"name", "power"}, {"index", 0}, {"title", "Power"}, {"units", "W"},
                                                {"loggable", true}, {"trendable", true}, {"labelable", true}}),
                                        object({{"name", "energy"}, {"index", 1}, {"title", "Energy"},
                                                {"units", "kWh"}, {"loggable", true}, {"trendable", true},
                                                {"labelable", false}}),
                                        object({{"name", "state"}, {"index", 2}, {"title", "State"},
                                                {"template", "Normal"}, {"loggable", false},
                                                {"trendable", false}, {"labelable", true}})}},
                 {"alarms", QJsonArray{object({{"name", "overload"}, {"index", 0}, {"title", "Overload"},
                                               {"color", "#e53935"}, {"labelable", true}, {"confirmable", true},
                                               {"level", 2}}),
                                       object({{"name", "phaseLoss"}, {"index", 1}, {"title", "Phase loss"},
                                               {"color", "#fb8c00"}, {"labelable", true}, {"confirmable", true},
                                               {"level", 3}}),
                                       object({{"name", "lowVoltage"}, {"index", 2}, {"title", "Low voltage"},
                                               {"color", "#fdd835"}, {"labelable", false}, {"confirmable", false},
                                               {"level", 1}})}}}),
         {}},
        // Blue room: a meeting room with its own mailbox.
        {251, E::MeetingRoom, QStringLiteral("Blue room"), 506, 1700, 300, Marker::Table, displayName("Blue room"),
         solid(141)},
        // Office 201: the generic engineries of the utility groups.
        {261, E::Regulator, QStringLiteral("Radiators"), 508, 60, 150, Marker::Wallbox,
         object({{"subgineryType", "Heating"}, {"title", "Radiators"}, {"min", 15}, {"max", 28}, {"step", 0.5},
                 {"base", 21}, {"precision", 1}, {"confirmable", false}}),
         {}},
        {262, E::Selector, QStringLiteral("Chiller"), 508, 60, 270, Marker::Wallbox,
         object({{"subgineryType", "Cooling"}, {"title", "Chiller"},
                 {"modes", QJsonArray{named("off", "Off", 0), named("eco", "Eco", 1), named("full", "Full", 2)}}}),
         {}},
        {263, E::Indicator, QStringLiteral("Electricity meter"), 508, 60, 390, Marker::Wallbox,
         object({{"subgineryType", "Electricity"}, {"title", "Electricity meter"},
                 {"metrics", QJsonArray{object({{"name", "activePower"}, {"index", 0}, {"title", "Active power"},
                                                {"units", "kW"}, {"loggable", true}, {"trendable", true},
                                                {"labelable", true}}),
                                        object({{"name", "energy"}, {"index", 1}, {"title", "Energy"},
                                                {"units", "kWh"}, {"loggable", true}, {"trendable", true}})}}}),
         {}},
        {264, E::Indicator, QStringLiteral("Gas meter"), 508, 60, 510, Marker::Wallbox,
         object({{"subgineryType", "Gas"}, {"title", "Gas meter"},
                 {"metrics", QJsonArray{object({{"name", "flow"}, {"index", 0}, {"title", "Flow"},
                                                {"units", QString::fromUtf8("m³/h")}, {"trendable", true}}),
                                        object({{"name", "volume"}, {"index", 1}, {"title", "Volume"},
                                                {"units", QString::fromUtf8("m³")}})}}}),
         {}},
        {265, E::Thermoregulator, QStringLiteral("Thermostat 201"), 508, 780, 300, Marker::Wallbox,
         dayNightControl(), {}},
        // Green room: no mailbox of its own, so the demo completion gives it one.
        {271, E::MeetingRoom, QStringLiteral("Green room"), 509, 1100, 300, Marker::Table,
         displayName("Green room"), {}},
        {281, E::Workplace, QStringLiteral("Desk 1"), 510, 1550, 200, Marker::Table, displayName("Desk 1"),
         solid(142)},
        {282, E::Workplace, QStringLiteral("Desk 2"), 510, 1850, 200, Marker::Table, displayName("Desk 2"),
         solid(143)},
        // Plant room: the air-handling unit with its parts on two ducts, water meters and a leak sensor.
        // The parts stand where their labels stack in the unit's close look:
        // the fans and the heater's circuit in the left column (labels up to
        // 470 px wide), the rest in the right one; each anchor sits at the
        // bottom of its balloon, the balloons' heights apart. The heater
        // valve, on the heater's water circuit, stands off the duct, right of
        // the status bar's button its label would reach down to.
        {291, E::VentilationUnit, QStringLiteral("AHU-1"), 511, 210, 900, Marker::Unit,
         object({{"engineries", QJsonArray{292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 302, 303, 360, 338,
                                           339}}}),
         {}},
        {292, E::InflowDuctFan, QStringLiteral("Supply fan"), 511, airLeft, PlantLook::planY(536), Marker::Inline, {}, {}},
        {293, E::OutflowDuctFan, QStringLiteral("Exhaust fan"), 511, airLeft, PlantLook::planY(291), Marker::Inline,
         {}, {}},
        {294, E::InflowAirFilter, QStringLiteral("Supply filter"), 511, airRight, PlantLook::planY(283),
         Marker::Inline, {}, {}},
        {295, E::InflowAirValve, QStringLiteral("Supply damper"), 511, airRight, PlantLook::planY(176),
         Marker::Inline, {}, {}},
        {296, E::WaterAirHeater, QStringLiteral("Heater"), 511, airLeft, PlantLook::planY(666), Marker::Inline, {}, {}},
        {297, E::HeaterWaterValve, QStringLiteral("Heater valve"), 511, PlantLook::planX(PlantLook::besideStatusButton),
         PlantLook::planY(926), Marker::Inline, {}, {}},
        {298, E::HeaterWaterPump, QStringLiteral("Heater pump"), 511, airLeft, PlantLook::planY(819), Marker::Inline,
         {}, {}},
        {299, E::PlateRecuperator, QStringLiteral("Recuperator"), 511, airRight, PlantLook::planY(390),
         Marker::Inline, {}, {}},
        {300, E::DuctTemperatureSensor, QStringLiteral("Supply temperature"), 511, airRight, PlantLook::planY(520),
         Marker::Inline, {}, {}},
        {301, E::DuctHumiditySensor, QStringLiteral("Supply humidity"), 511, airRight, PlantLook::planY(650),
         Marker::Inline, {}, {}},
        {302, E::AirDifferentialPressureSensor, QStringLiteral("Filter pressure"), 511, airRight,
         PlantLook::planY(780), Marker::Inline, {}, {}},
        {303, E::DuctHumidifier, QStringLiteral("Humidifier"), 511, airRight, PlantLook::planY(1017), Marker::Inline,
         {}, {}},
        // The water meters stand on the north wall, the outer two a balloon's
        // width apart, the middle one clear of the ducts; three balloons side
        // by side would be wider than the room, so its label sits a balloon
        // higher.
        {311, E::ColdWaterMeter, QStringLiteral("Cold water"), 511, 80, 1175, Marker::Meter, {}, {}},
        {312, E::HotWaterMeter, QStringLiteral("Hot water"), 511, 220, 1175, Marker::Meter, {}, {}, 160},
        {313, E::WasteWaterMeter, QStringLiteral("Waste water"), 511, 560, 1175, Marker::Meter, {}, {}},
        {314, E::LeakageSensor, QStringLiteral("Leak sensor"), 511, 500, 1020, Marker::Zone, {}, {}},
        // Hall: a second intruder sensor for the security group, and the
        // access group's door and turnstile (no live objects: left unknown).
        {315, E::IntruderSensor, QStringLiteral("Hall guard"), 512, 1300, 900, Marker::Zone, {}, {}},
        {316, E::Door, QStringLiteral("Hall door"), 512, 700, 640, Marker::None, {}, {}},
        {317, E::Turnstile, QStringLiteral("Hall turnstile"), 512, 900, 640, Marker::None, {}, {}},
        // A pool: the client builds no object for it and says so.
        {318, E::Pool, QStringLiteral("Pool"), 511, 450, 900, Marker::None, {}, {}},
        // The office climate group's second thermostat, and a stove the group
        // lists but no client class takes (reported as unknown).
        {320, E::Thermoregulator, QStringLiteral("Thermostat 2"), 505, 1380, 450, Marker::Wallbox, thermoControl(), {}},
        {321, E::Stove, QStringLiteral("Stove"), 505, 1240, 560, Marker::None, {}, {}},
        // The first unit's exhaust damper, and the water circuit of the second unit's cooler.
        {360, E::OutflowAirValve, QStringLiteral("Exhaust damper"), 511, airRight, PlantLook::planY(910),
         Marker::Inline, {}, {}},
        {361, E::CoolerWaterValve, QStringLiteral("Cooler valve"), 512, hallLeft, PlantLook::planY(581),
         Marker::Inline, {}, {}},
        {362, E::CoolerWaterPump, QStringLiteral("Cooler pump"), 512, hallLeft, PlantLook::planY(743), Marker::Inline,
         {}, {}},
        {363, E::ImmersionTemperatureSensor, QStringLiteral("Cooler water temperature"), 512, hallLeft,
         PlantLook::planY(882), Marker::Inline, {}, {}},
        // The plant room's air ducts, running through the unit's parts.
        {338, E::InflowAirPipe, QStringLiteral("AHU-1 supply pipe"), 511, airLeft, 1012, Marker::Riser, {}, {}},
        {339, E::OutflowAirPipe, QStringLiteral("AHU-1 exhaust pipe"), 511, airRight, 987, Marker::Riser, {}, {}},
        // Hall: a second air-handling unit with the recuperators, cooler,
        // electric heater, exhaust filter and frost thermostat the first lacks,
        // looked at as the first is: its supply side with the cooler's water
        // circuit in the left column, the recuperators and the filter in the
        // right one. The left column ends above the status bar's button in
        // the window's bottom left corner.
        {330, E::VentilationUnit, QStringLiteral("AHU-2"), 512, hallUnitX, 900, Marker::Unit,
         object({{"engineries", QJsonArray{331, 332, 333, 334, 335, 336, 337, 361, 362, 363, 340, 341}}}), {}},
        {331, E::RotorRecuperator, QStringLiteral("Rotor recuperator"), 512, hallRight, PlantLook::planY(210),
         Marker::Inline, {}, {}},
        {332, E::CoolantRecuperator, QStringLiteral("Coolant recuperator"), 512, hallRight, PlantLook::planY(376),
         Marker::Inline, {}, {}},
        {333, E::BypassRecuperator, QStringLiteral("Bypass recuperator"), 512, hallRight, PlantLook::planY(519),
         Marker::Inline, {}, {}},
        {334, E::OutflowAirFilter, QStringLiteral("Exhaust filter"), 512, hallRight, PlantLook::planY(639),
         Marker::Inline, {}, {}},
        {335, E::WaterAirCooler, QStringLiteral("Cooler"), 512, hallLeft, PlantLook::planY(349), Marker::Inline, {},
         {}},
        {336, E::ElectricAirHeater, QStringLiteral("Electric heater"), 512, hallLeft, PlantLook::planY(210),
         Marker::Inline, {}, {}},
        {337, E::CapillaryThermostat, QStringLiteral("Frost thermostat"), 512, hallLeft, PlantLook::planY(465),
         Marker::Inline, {}, {}},
        {340, E::InflowAirPipe, QStringLiteral("AHU-2 supply pipe"), 512, hallLeft, 945, Marker::Riser, {}, {}},
        {341, E::OutflowAirPipe, QStringLiteral("AHU-2 exhaust pipe"), 512, hallRight, 790, Marker::Riser, {}, {}},
        // Hall: blinds on the north windows, west of the second unit's ducts,
        // grouped by their names: "#1*" is group 1's general blind (a group
        // address, no window of its own), "#1" and "#2" mark members;
        // "Hall#1 left" carries no plain group number and so stays
        // ungrouped, as does the curtain. The windows stand closer than a
        // balloon is wide: every other label sits a balloon higher.
        {370, E::Blind, QStringLiteral("Hall#1*"), 512, 0, 0, Marker::None, object({{"direction", "CloseDown"}}), {}},
        {371, E::Blind, QStringLiteral("Hall left#1"), 512, 840, 1200, Marker::NorthWindow,
         object({{"direction", "CloseDown"}}), {}, 130},
        {372, E::Blind, QStringLiteral("Hall right#1"), 512, 990, 1200, Marker::NorthWindow,
         object({{"direction", "CloseDown"}}), {}},
        {373, E::Blind, QStringLiteral("Hall#1 left"), 512, 1140, 1200, Marker::NorthWindow,
         object({{"direction", "CloseDown"}}), {}, 130},
        {374, E::Blind, QStringLiteral("Hall#2"), 512, 1290, 1200, Marker::NorthWindow,
         object({{"direction", "CloseDown"}}), {}},
        {375, E::Curtain, QStringLiteral("Hall curtain"), 512, 690, 1200, Marker::NorthWindow,
         object({{"direction", "CloseCenter"}}), {}},
    };
    return list;
}

const QVector<Group> &groups()
{
    static const QVector<Group> list{
        // Open space at 507 and lobby at 504: both pick a lighting recording with a peak above zero.
        {401, S::Lighting, QStringLiteral("Open space lighting"), 507, {201, 202, 203, 204, 205, 206}, {}},
        {402, S::Lighting, QStringLiteral("Lobby lighting"), 504, {211, 212, 213, 214, 215}, {}},
        {403, S::Access, QStringLiteral("Access"), 512, {316, 317}, {}},
        {404, S::Multiroom, QStringLiteral("Multiroom"), 512, {}, {}},
        {405, S::Water, QStringLiteral("Water"), 511, {311, 312, 313}, {}},
        {406, S::Climate, QStringLiteral("Office climate"), 505, {231, 232, 233, 234, 320, 321, 1450},
         QJsonObject{{QStringLiteral("fan"), QJsonObject{{QStringLiteral("presence"), true}}},
                     {QStringLiteral("heatedFloor"), QJsonObject{{QStringLiteral("presence"), true}}},
                     {QStringLiteral("temperatureSensor"), QJsonObject{{QStringLiteral("presence"), true}}},
                     {QStringLiteral("thermoregulator"),
                      with(thermoControl(), "presence", true)}}},
        {407, S::Handling, QStringLiteral("Entrance"), 504, {216, 217, 218, 222, 223}, {}},
        {408, S::Alarm, QStringLiteral("Security"), buildingId, {219, 238, 314, 315}, {}},
        {409, S::Mechanics, QStringLiteral("Office mechanics"), 505, {237}, {}},
        {410, S::Coworking, QStringLiteral("Booking"), buildingId, {251, 271, 281, 282}, {}},
        // The hall's unit is listed first; the side bar shows the units by name.
        {411, S::Air, QStringLiteral("Ventilation"), 511,
         {330, 331, 332, 333, 334, 335, 336, 337, 340, 341, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301,
          302, 303, 360, 361, 362, 363, 338, 339},
         {}},
        {412, S::Shading, QStringLiteral("Office shading"), 505, {235, 236}, {}},
        {413, S::Generics, QStringLiteral("Office generics"), 505, {239, 240, 241, 242, 243, 244, 220, 221}, {}},
        {414, S::Heating, QStringLiteral("Heating"), 508, {261}, {}},
        {415, S::Cooling, QStringLiteral("Cooling"), 508, {262}, {}},
        {416, S::Electricity, QStringLiteral("Electricity"), 508, {263}, {}},
        {417, S::Gas, QStringLiteral("Gas"), 508, {264}, {}},
        // Listed out of name order: the shading panel sorts each group's members.
        {418, S::Shading, QStringLiteral("Hall shading"), 512, {372, 375, 370, 374, 373, 371}, {}},
    };
    return list;
}

const Room *roomOf(int location)
{
    for (const Room &room : rooms())
        if (room.location == location)
            return &room;
    return nullptr;
}

const Floor *floorOf(int location)
{
    for (const Floor &floor : floors())
        if (floor.location == location)
            return &floor;
    return nullptr;
}

QVector<int> neighbours(int location)
{
    const Room *room = roomOf(location);
    QVector<int> result;
    if (!room)
        return result;
    auto roomAt = [&](const QPointF &p) -> const Room * {
        for (const Room &other : rooms())
            if (other.floor == room->floor && other.rect.contains(p))
                return &other;
        return nullptr;
    };
    for (const Wall &wall : walls()) {
        if (wall.floor != room->floor)
            continue;
        const QPointF along = (wall.line.p2() - wall.line.p1()) / wall.line.length();
        const QPointF across(-along.y(), along.x());
        for (const auto &door : wall.doors) {
            const QPointF middle = wall.line.p1() + along * ((door.first + door.second) / 2);
            const Room *a = roomAt(middle + across * 40);
            const Room *b = roomAt(middle - across * 40);
            if (!a || !b)
                continue;
            const Room *other = a == room ? b : b == room ? a : nullptr;
            if (other && other != room && !result.contains(other->location))
                result.append(other->location);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

QString keyOf(int id)
{
    return QStringLiteral("{7d3a9c10-5e2b-4f61-9a0d-%1}").arg(id, 12, 16, QLatin1Char('0'));
}

} // namespace DemoProject
