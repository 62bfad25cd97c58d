#pragma once

#include "bam/entitykinds.h"

#include <QColor>
#include <QJsonObject>
#include <QLineF>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

// The demo building as tables: floors, rooms, walls and the equipment placed
// in them. Plan coordinates are centimetres, x east, y north, z up from the
// floor's top; every floor model stands on its own z = 0 and the building
// view stacks them.
namespace DemoProject {

using Quor::Ferlo::Bam::EngineryType;
using Quor::Ferlo::Bam::SubgineryType;

// Ids are unique across every kind, so no two entities share an address.
constexpr int projectId = 1;
constexpr int buildingId = 501;
constexpr double wallHeight = 300;
constexpr double floorPitch = 360; // slab to slab in the building view
constexpr double wallThickness = 20;
constexpr double glassThickness = 10;

// The configuration pin of the demo project (printed by --help; it guards
// nothing real).
inline constexpr char demoPin[] = "2580";

// A lamp's marker: an octagonal fitting of this radius just under the ceiling.
constexpr double lampMarkerRadius = 22;
constexpr double lampMarkerBottom = 268;
constexpr double lampMarkerTop = 280;

// A lighting area's marker: a strip on the floor this long each way from
// the area's point, under the row of its lamps.
constexpr double areaMarkerHalfLength = 520;

// The construction's colours as the models carry them; glass is translucent.
inline const QColor slabColor{200, 196, 188};
inline const QColor wallColor{242, 239, 232};
inline const QColor glassColor{150, 200, 230, 90};

struct Floor
{
    int location;
    QString name;
    int model;
    QRectF outline;
};

struct Room
{
    int location;
    QString name;
    QString title;
    int floor; // location id of the floor
    QRectF rect;
};

// A straight wall with door openings, given as distances along it from p1.
struct Wall
{
    int floor;
    QLineF line;
    bool glass;
    QVector<QPair<double, double>> doors;
};

// How an enginery is drawn on its floor model: which marker parts it has.
enum class Marker {
    None,     // no control on the scene (door phone)
    Lamp,     // S, C: a fitting under the ceiling
    Sensor,   // S, C: a small box on the ceiling
    Area,     // S, C: a flat disc on the floor
    Wallbox,  // S, C: a box on a wall (thermostats, generics)
    Inline,   // S, C: a box on an air duct (parts of the air-handling unit)
    Ceiling,  // S, C: a flat box on the ceiling (fans)
    FloorMat, // S, C: a mat on the floor (heated floor)
    Zone,     // Z: a zone on the floor (alarm sensors)
    Window,   // F, R, C: a frame and its roll on a south window
    NorthWindow, // F, R, C: the same on a north window (the hall's, seen from the south)
    Camera,   // F, Z, C: the body under the ceiling and its view on the floor
    Unit,     // S, P, C: a floor-standing unit and its pipe stubs
    Riser,    // S, C: an air duct through the parts of a unit, along y
    Meter,    // S, P, C: a meter on a wall and its pipe
    Table,    // S: the furniture of a bookable resource
};

// The close look of an air-handling unit: straight down on its parts,
// which stand in two columns along its ducts. A label is a balloon of
// fixed pixel size above and right of its part, so the parts are placed
// where their balloons stack without crossing in the program's 1280 x 1024
// window, left of the unit's bar.
namespace PlantLook {
constexpr double labelZ = 275;     // the parts' label anchors
constexpr double eyeHeight = 720;  // above them
// The plan point the plant room's look is centred on.
constexpr double centreX = 440;
constexpr double centreY = 938;
// The hall's unit is looked at the same way over the same rows, further east.
constexpr double hallCentreX = 1780;
// The scene's place in the window: below the 48 px header.
constexpr double sceneTop = 48;
constexpr double sceneHeight = 976;
// The window x of the two columns: the left one's labels may be as wide as
// the gap between them.
constexpr double leftColumn = 6;
constexpr double rightColumn = 512;
// The window x right of the status bar's button in the bottom left corner
// (up to 122 px wide with its margin), for a label that would reach down to it.
constexpr double besideStatusButton = 130;
// The plan point whose label anchor shows at window pixel (x, y) in the
// look centred on (lookX, lookY).
double planX(double windowX, double lookX = centreX);
double planY(double windowY, double lookY = centreY);
// The plan point a unit's close look is centred on; false for a unit
// without one.
bool centreOf(int unit, QPointF *centre);
} // namespace PlantLook

struct Device
{
    int id;
    EngineryType::Enum type;
    QString name;
    int room;  // location id
    double x;  // plan position of the marker
    double y;
    Marker marker;
    QJsonObject attributes; // empty: none
    QJsonObject recipe;     // empty: none
    // Raises the label anchor over its usual height, where the balloons of
    // close neighbours would lie over each other in the room's view.
    double labelLift = 0;
};

struct Group
{
    int id;
    SubgineryType::Enum type;
    QString name;
    int location;
    QVector<int> engineries;
    QJsonObject attributes;
};

const QVector<Floor> &floors();
const QVector<Room> &rooms();
const QVector<Wall> &walls();
const QVector<Device> &devices();
const QVector<Group> &groups();
// Pieces of furniture per floor (location id), as boxes from (x0, y0, 0).
struct Furniture
{
    int floor;
    QRectF rect;
    double height;
};
const QVector<Furniture> &furniture();
// Air ducts of the plant room: boxes in plan with their heights.
struct Duct
{
    int floor;
    QRectF rect;
    double z0;
    double z1;
};
const QVector<Duct> &ducts();

const Room *roomOf(int location);
const Floor *floorOf(int location);

// Neighbouring rooms: those a door joins.
QVector<int> neighbours(int room);

// Fixed keys, one per record, so every run writes the same archive.
QString keyOf(int id);

} // namespace DemoProject
