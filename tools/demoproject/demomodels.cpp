// The building's models (one per floor) and the location tree over them.
#include "demogeometry.h"
#include "demoplan.h"
#include "demoproject.h"

#include "app/enumhelpers.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace DemoProject {

namespace {

// Door openings end at this height; the wall goes on above them up to wallHeight.
constexpr double lintelBottom = 220;
// The slab lies below zero, so its top is z = 0 and heights in a model count from the floor one
// walks on.
constexpr double slabThickness = 20;

const QColor furnitureColor(176, 138, 90);
const QColor ductColor(160, 168, 176);

// A wall piece from s0 to s1 along the wall, between heights z0 and z1.
Mesh wallPiece(const Wall &wall, double s0, double s1, double z0, double z1)
{
    // The wall's line is its centre line, so half of the thickness goes to either side.
    const double half = (wall.glass ? glassThickness : wallThickness) / 2;
    // pointAt takes a fraction of the length, so the line must not have zero length. Distances
    // below 0 or beyond the length give points outside the line, which wallPieces uses for the
    // overlap at corners.
    const QPointF a = wall.line.pointAt(s0 / wall.line.length());
    const QPointF b = wall.line.pointAt(s1 / wall.line.length());
    // Walls run along one of the axes: a line with the same y at both ends is laid out along x,
    // and any other is taken to run along y. The minimum and maximum let a wall be drawn in either
    // direction, since a box needs ordered bounds.
    if (wall.line.dy() == 0)
        return Mesh::box(qMin(a.x(), b.x()), a.y() - half, z0, qMax(a.x(), b.x()), a.y() + half, z1);
    return Mesh::box(a.x() - half, qMin(a.y(), b.y()), z0, a.x() + half, qMax(a.y(), b.y()), z1);
}

// The solid spans and door lintels of every wall of a floor, by material.
void wallPieces(int floor, QVector<Mesh> &opaque, QVector<Mesh> &glass)
{
    for (const Wall &wall : walls()) {
        if (wall.floor != floor)
            continue;
        QVector<Mesh> &pieces = wall.glass ? glass : opaque;
        const double length = wall.line.length();
        // Opaque walls reach over the corners they meet.
        const double overlap = wall.glass ? 0 : wallThickness / 2;
        double from = -overlap;
        // Doors are pairs of distances along the wall and must be sorted and apart, as each solid
        // span starts where the previous door ended. A wall of length 600 with a door from 200 to
        // 290 gives a full-height span up to 200, a lintel over 200 to 290, and the last span from
        // 290 on.
        for (const auto &door : wall.doors) {
            pieces.append(wallPiece(wall, from, door.first, 0, wallHeight));
            pieces.append(wallPiece(wall, door.first, door.second, lintelBottom, wallHeight));
            from = door.second;
        }
        pieces.append(wallPiece(wall, from, length + overlap, 0, wallHeight));
    }
}

void appendSurfaces(QJsonArray &surfaces, const QVector<Mesh> &pieces, const QColor &color, RawSections &raw)
{
    // A surface holds at most maxSubsurfaces pieces, so longer lists are split: 250 pieces make
    // surfaces of 100, 100 and 50. An empty list adds no surface.
    for (int first = 0; first < pieces.size(); first += maxSubsurfaces) {
        QJsonObject surface = surfaceJson(pieces.mid(first, maxSubsurfaces), raw);
        surface.insert(QStringLiteral("color"), colorJson(color));
        surfaces.append(surface);
    }
}

// QRectF calls the smaller y its top, while y grows to the north in the plan. The "top" corners
// are therefore the southern ones, and this order runs south-west, south-east, north-east,
// north-west.
QVector<QPointF> rectCorners(const QRectF &rect)
{
    // Counter-clockwise seen from above.
    return {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
}

Mesh boxAround(double x, double y, double half, double z0, double z1)
{
    return Mesh::box(x - half, y - half, z0, x + half, y + half, z1);
}

// The view of a camera on the floor: a wedge from the camera towards the room's middle.
Mesh cameraView(const Device &device)
{
    // The room is used without a check, so the device must be in a known room; model() skips
    // devices without one before it gets here.
    const Room *room = roomOf(device.room);
    const QPointF eye(device.x, device.y);
    QPointF towards = room->rect.center() - eye;
    // Scales the direction to length 1, so that the wedge has the same size in every room. The
    // camera must not stand exactly in the room's middle, where the length would be zero.
    towards /= std::hypot(towards.x(), towards.y());
    // The direction turned a quarter to the left. Going from the eye to the right corner and then
    // to the left one keeps the triangle counter-clockwise, as Mesh::flat needs.
    const QPointF across(-towards.y(), towards.x());
    const QPointF far = eye + towards * 500;
    // The wedge is 500 long and 400 wide at its far end. At height 3 it lies above the navigation
    // patches, which end at 0.6.
    return Mesh::flat({eye, far - across * 200, far + across * 200}, 3);
}

// A part becomes one surface of the model, marked with the device's id and this letter. Its pieces
// go into that surface without being split, so they must stay within maxSubsurfaces.
struct Part
{
    char signature;
    QVector<Mesh> pieces;
};

// The marker parts of a device and the height of its label.
QVector<Part> markerParts(const Device &d, double &labelZ)
{
    const double x = d.x;
    const double y = d.y;
    // Each case that returns parts also sets labelZ. Marker::None leaves it alone and returns no
    // parts, and model() then writes no label either.
    switch (d.marker) {
    case Marker::None:
        return {};
    case Marker::Lamp:
        labelZ = 305;
        return {{'S', {Mesh::prism(x, y, lampMarkerRadius, 8, lampMarkerBottom, lampMarkerTop)}},
                {'C', {boxAround(x, y, 45, 240, 300)}}};
    case Marker::Sensor:
        labelZ = 305;
        return {{'S', {boxAround(x, y, 12, 288, 298)}}, {'C', {boxAround(x, y, 35, 260, 300)}}};
    case Marker::Area:
        // A strip on the floor along the area's lamps: its bar frames them.
        labelZ = 50;
        return {{'S', {Mesh::box(x - areaMarkerHalfLength, y - 25, 2, x + areaMarkerHalfLength, y + 25, 6)}},
                {'C', {Mesh::box(x - areaMarkerHalfLength - 20, y - 45, 0, x + areaMarkerHalfLength + 20, y + 45, 40)}}};
    case Marker::Wallbox:
        labelZ = 195;
        return {{'S', {boxAround(x, y, 18, 130, 166)}}, {'C', {boxAround(x, y, 35, 110, 190)}}};
    case Marker::Inline:
        labelZ = 275;
        return {{'S', {boxAround(x, y, 22, 208, 252)}}, {'C', {boxAround(x, y, 35, 195, 265)}}};
    case Marker::Riser:
        // Centred on a gap between the column's parts, so that it can be tapped there.
        labelZ = 275;
        return {{'S', {Mesh::box(x - 8, y - 170, 222, x + 8, y + 170, 238)}},
                {'C', {Mesh::box(x - 20, y - 170, 210, x + 20, y + 170, 250)}}};
    case Marker::Ceiling:
        labelZ = 305;
        return {{'S', {boxAround(x, y, 30, 272, 288)}}, {'C', {boxAround(x, y, 50, 250, 300)}}};
    case Marker::FloorMat:
        labelZ = 30;
        return {{'S', {Mesh::box(x - 100, y - 50, 2, x + 100, y + 50, 4)}},
                {'C', {Mesh::box(x - 100, y - 50, 0, x + 100, y + 50, 20)}}};
    case Marker::Zone:
        labelZ = 10;
        return {{'Z', {boxAround(x, y, 70, 2, 4)}}};
    case Marker::Window:
    case Marker::NorthWindow: {
        // On the inner face of the south wall, or of the north one.
        const double inward = d.marker == Marker::Window ? 1 : -1;
        // The device's y is on the wall's centre line, so half the thickness leads to the face on
        // the room's side: northwards for the south wall, southwards for the north one.
        const double face = y + inward * wallThickness / 2;
        // A box of the given depth standing out from the inner face into the room. On the north
        // wall the far side has the smaller y, so the two are put in order before the box is made.
        const auto layer = [&](double half, double depth, double z0, double z1) {
            const double far = face + inward * depth;
            return Mesh::box(x - half, qMin(face, far), z0, x + half, qMax(face, far), z1);
        };
        labelZ = 280;
        return {{'F', {layer(70, 6, 60, 240)}}, {'R', {layer(72, 16, 240, 258)}}, {'C', {layer(80, 60, 50, 270)}}};
    }
    case Marker::Camera:
        labelZ = 300;
        return {{'F', {boxAround(x, y, 15, 262, 278)}}, {'Z', {cameraView(d)}}, {'C', {boxAround(x, y, 30, 240, 300)}}};
    case Marker::Unit:
        labelZ = 180;
        return {{'S', {Mesh::box(x - 120, y - 50, 0, x + 120, y + 50, 160)}},
                {'P', {Mesh::box(x - 15, y - 65, 160, x + 15, y - 35, 215),
                       Mesh::box(x + 60, y + 20, 160, x + 90, y + 50, 200)}},
                {'C', {Mesh::box(x - 130, y - 60, 0, x + 130, y + 60, 170)}}};
    case Marker::Meter:
        labelZ = 140;
        return {{'S', {Mesh::box(x - 12, y - 10, 80, x + 12, y + 10, 110)}},
                {'P', {boxAround(x, y, 4, 0, 80), boxAround(x, y, 4, 110, 200)}},
                {'C', {boxAround(x, y, 25, 60, 130)}}};
    case Marker::Table: {
        // A meeting room gets a table of 300 by 120, any other device with this marker one of 140
        // by 70.
        const bool meeting = d.type == EngineryType::MeetingRoom;
        const double halfWidth = meeting ? 150 : 70;
        const double halfDepth = meeting ? 60 : 35;
        labelZ = 90;
        return {{'S', {Mesh::box(x - halfWidth, y - halfDepth, 0, x + halfWidth, y + halfDepth, 75)}}};
    }
    }
    // Reached only for a value that none of the cases names; it is treated like a device without a
    // marker.
    return {};
}

// Builds all surfaces of one floor in the floor's own coordinates, with its slab top at zero;
// locationsDocument() does the stacking of floors. Each surface adds its geometry to raw as it is
// made, so the offsets in the JSON follow the order of the steps below.
QJsonObject model(const Floor &floor, RawSections &raw)
{
    QJsonArray construction;
    // The slab starts at the origin and takes only the size of the outline, so the outline is
    // expected to start there as well.
    appendSurfaces(construction, {Mesh::box(0, 0, -slabThickness, floor.outline.width(), floor.outline.height(), 0)},
                   slabColor, raw);
    QVector<Mesh> opaque;
    QVector<Mesh> glass;
    wallPieces(floor.location, opaque, glass);
    appendSurfaces(construction, opaque, wallColor, raw);
    appendSurfaces(construction, glass, glassColor, raw);
    QVector<Mesh> tables;
    for (const Furniture &item : furniture())
        if (item.floor == floor.location)
            tables.append(Mesh::box(item.rect.left(), item.rect.top(), 0, item.rect.right(), item.rect.bottom(), item.height));
    if (!tables.isEmpty())
        appendSurfaces(construction, tables, furnitureColor, raw);
    QVector<Mesh> air;
    for (const Duct &duct : ducts())
        if (duct.floor == floor.location)
            air.append(Mesh::box(duct.rect.left(), duct.rect.top(), duct.z0, duct.rect.right(), duct.rect.bottom(), duct.z1));
    if (!air.isEmpty())
        appendSurfaces(construction, air, ductColor, raw);

    // Flat patches just above the slab: the whole floor leads to the floor,
    // each room's patch to the room.
    QJsonArray navigation;
    // The patch goes through surfaceJson directly and gets no colour, only the id of the location
    // it leads to.
    auto patch = [&](int target, const QRectF &rect, double z) {
        QJsonObject surface = surfaceJson({Mesh::flat(rectCorners(rect), z)}, raw);
        surface.insert(QStringLiteral("LocationId"), target);
        navigation.append(surface);
    };
    // The floor's patch covers the rooms too, so it lies lower than theirs, at 0.3 against 0.6.
    // The rooms' patches are drawn in by 20, which leaves the floor's patch uncovered between
    // them.
    patch(floor.location, floor.outline.adjusted(5, 5, -5, -5), 0.3);
    for (const Room &room : rooms())
        if (room.floor == floor.location)
            patch(room.location, room.rect.adjusted(20, 20, -20, -20), 0.6);

    QJsonArray markers;
    QJsonArray labels;
    for (const Device &device : devices()) {
        const Room *room = roomOf(device.room);
        // Devices on other floors are passed over, and so are devices whose room is not in the
        // plan; those appear in no model.
        if (!room || room->floor != floor.location)
            continue;
        double labelZ = 0;
        const QVector<Part> parts = markerParts(device, labelZ);
        for (const Part &part : parts) {
            QJsonObject surface = surfaceJson(part.pieces, raw);
            surface.insert(QStringLiteral("DeviceId"), device.id);
            surface.insert(QStringLiteral("Signature"), QString(QLatin1Char(part.signature)));
            markers.append(surface);
        }
        // Only a device with a marker gets a label. The lift is added to the marker's own label
        // height, so that labels close to each other can be set apart one device at a time.
        if (!parts.isEmpty())
            labels.append(QJsonObject{{QStringLiteral("id"), device.id},
                                      {QStringLiteral("lId"), 0},
                                      {QStringLiteral("pos"), vectorJson(device.x, device.y, labelZ + device.labelLift)}});
    }
    return QJsonObject{{QStringLiteral("id"), floor.model},
                       {QStringLiteral("key"), keyOf(floor.model)},
                       {QStringLiteral("constructionSurfaces"), construction},
                       {QStringLiteral("navigationSurfaces"), navigation},
                       {QStringLiteral("enginerySurfaces"), markers},
                       {QStringLiteral("labels"), labels}};
}

// Locations --------------------------------------------------------------

QJsonObject transition(int location, bool sameLevel)
{
    // sameLevel is true between neighbouring rooms and false on the way down, from the building to
    // a floor or from a floor to a room.
    return QJsonObject{{QStringLiteral("locationID"), location}, {QStringLiteral("sameLevel"), sameLevel}};
}

QJsonObject arrangement(const QString &title, const QVector3D &eye, const QVector3D &center, const QJsonArray &models,
                        const QJsonArray &widgets = {})
{
    QJsonObject result{{QStringLiteral("title"), title},
                       {QStringLiteral("position"), vectorJson(eye)},
                       {QStringLiteral("center"), vectorJson(center)},
                       {QStringLiteral("models"), models}};
    // The key is left out entirely when there are no widgets, instead of being written as an empty
    // list.
    if (!widgets.isEmpty())
        result.insert(QStringLiteral("widget"), widgets);
    return result;
}

// z lifts the whole model; it is used to stack the floors in the building's views and stays 0
// elsewhere.
QJsonObject placed(int model, bool visible, double z = 0)
{
    return QJsonObject{{QStringLiteral("id"), model},
                       {QStringLiteral("visibility"), visible},
                       {QStringLiteral("position"), vectorJson(0, 0, z)}};
}

// Shifts and sizes in layout cells.
QJsonObject widget(const char *title, int enginery, EngineryType::Enum type, SubgineryType::Enum group,
                   const char *anchor, int width, int height)
{
    using Quor::Ferlo::enumValueToKey;
    // The type and group are written as enum keys, not as numbers. The shift is one cell both ways
    // for every widget, so only the anchor and the size tell widgets apart.
    return QJsonObject{{QStringLiteral("title"), QLatin1String(title)},
                       {QStringLiteral("enginery_id"), enginery},
                       {QStringLiteral("type"), enumValueToKey(type)},
                       {QStringLiteral("subginery_type"), enumValueToKey(group)},
                       {QStringLiteral("anchor"), QLatin1String(anchor)},
                       {QStringLiteral("shift_x"), 1},
                       {QStringLiteral("shift_y"), 1},
                       {QStringLiteral("width"), width},
                       {QStringLiteral("height"), height}};
}

// model: the floor model the close look keeps shown (a model an
// arrangement leaves out fades away).
QJsonObject control(const Device &device, bool clickable, int model)
{
    QJsonObject result{{QStringLiteral("engineryID"), device.id}, {QStringLiteral("clickable"), clickable}};
    // A close look for the controls that offer one.
    QPointF centre;
    // centreOf runs only for a clickable unit, and its result is used only when it succeeds. A
    // unit for which it fails falls through to the general look below.
    if (clickable && device.marker == Marker::Unit && PlantLook::centreOf(device.id, &centre)) {
        // Straight down on the unit's parts (a hair south, for the camera's up).
        const QVector3D target(float(centre.x()), float(centre.y()), float(PlantLook::labelZ));
        const QVector3D eye = target + QVector3D(0, -10, float(PlantLook::eyeHeight));
        result.insert(QStringLiteral("controlArrangement"), arrangement(device.name, eye, target, {placed(model, true)}));
    } else if (clickable && (device.marker == Marker::Camera || device.marker == Marker::Unit)) {
        // The eye below is an offset from this target, not a position: a unit at (x, y) is seen
        // from (x, y - 800, 1000), a camera from (x, y - 450, 600).
        const QVector3D target(float(device.x), float(device.y), 100);
        // A unit's look takes in the parts on its ducts around it.
        const QVector3D eye = device.marker == Marker::Unit ? QVector3D(0, -800, 900) : QVector3D(0, -450, 500);
        result.insert(QStringLiteral("controlArrangement"),
                      arrangement(device.name, target + eye, target, {placed(model, true)}));
    }
    return result;
}

// A room of 0 asks for the controls of the whole floor, none of them clickable. Any other room
// gives just its own devices, clickable and, for cameras and units, with a close look.
QJsonArray controls(int floor, int room)
{
    // Stays -1 when no floor has this location.
    int model = -1;
    for (const Floor &each : floors())
        if (each.location == floor)
            model = each.model;
    QJsonArray result;
    for (const Device &device : devices()) {
        const Room *home = roomOf(device.room);
        // A device without a marker has no surface in the model, so it gets no control either.
        if (device.marker == Marker::None || !home)
            continue;
        if (room ? device.room == room : home->floor == floor)
            result.append(control(device, room != 0, model));
    }
    return result;
}

// The close view of a room with windows: the camera this far north of the
// room and this high, aimed this far south of the room's middle.
constexpr double windowViewBack = 100;
constexpr double windowViewHeight = 850;
constexpr double windowViewAhead = 75;

// Counts only windows on the south wall. Marker::NorthWindow is left out on purpose of the view:
// the camera over the north wall would look at the back of those.
bool hasWindows(int room)
{
    return std::any_of(devices().cbegin(), devices().cend(),
                       [room](const Device &device) { return device.room == room && device.marker == Marker::Window; });
}

// The building, the floors and room 504 share this list, so a change here shows in all of them.
QJsonArray statusBar()
{
    return QJsonArray{218, 220, 221};
}

// The path lists the ids from the building down to the location itself, such as building, floor,
// room. The status bar is not set here, because only some locations have one; callers insert it
// into the result.
QJsonObject location(int id, const QString &name, const QString &title, const QJsonArray &path,
                     const QJsonArray &arrangements, const QJsonArray &models)
{
    QJsonObject result{{QStringLiteral("id"), id},
                       {QStringLiteral("key"), keyOf(id)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("label"), QString::number(id)},
                       {QStringLiteral("navigations"), path},
                       {QStringLiteral("arrangements"), arrangements},
                       {QStringLiteral("models"), models}};
    return result;
}

} // namespace

// Besides returning the JSON this fills raw, which is complete only once all floors are done. The
// offsets in the JSON refer to the raw data as it stands then, so both must come from the same
// run.
QJsonDocument modelsDocument(RawSections &raw)
{
    QJsonArray list;
    for (const Floor &floor : floors())
        list.append(model(floor, raw));
    return QJsonDocument(QJsonObject{{QStringLiteral("models"), list}});
}

QJsonDocument locationsDocument()
{
    QJsonArray list;
    // The point on the ground that the building's and floors' views aim at; the building's views
    // raise it by 300 to look at the stack.
    const QVector3D middle(1000, 600, 0);

    QJsonArray buildingModels;
    QJsonArray stacked;
    // The position in floors() sets the height, so the list has to run from the lowest floor up:
    // the first stays at 0, the third is lifted by twice floorPitch.
    for (int i = 0; i < floors().size(); ++i) {
        const Floor &floor = floors().at(i);
        buildingModels.append(QJsonObject{{QStringLiteral("id"), floor.model},
                                          {QStringLiteral("transitions"), QJsonArray{transition(floor.location, false)}},
                                          {QStringLiteral("controls"), QJsonArray()}});
        stacked.append(placed(floor.model, true, i * floorPitch));
    }
    QJsonObject building = location(
        buildingId, QStringLiteral("Building"), QStringLiteral("Demo building"), {buildingId},
        {arrangement(QStringLiteral("Overview"), {1000, -2100, 2300}, middle + QVector3D(0, 0, 300), stacked),
         arrangement(QStringLiteral("From the east"), {3600, 600, 1800}, middle + QVector3D(0, 0, 300), stacked)},
        buildingModels);
    building.insert(QStringLiteral("statusBar"), statusBar());
    list.append(building);

    for (const Floor &floor : floors()) {
        QJsonArray children;
        for (const Room &room : rooms())
            if (room.floor == floor.location)
                children.append(transition(room.location, false));
        // A floor's view offers its rooms as transitions and the devices of all of them as
        // controls that cannot be clicked; clicking starts at the room.
        QJsonObject entry = location(
            floor.location, floor.name, floor.name, {buildingId, floor.location},
            {arrangement(QStringLiteral("Plan"), {1000, -900, 1900}, middle, {placed(floor.model, true)}),
             arrangement(QStringLiteral("Top"), {1000, 580, 2400}, middle, {placed(floor.model, true)})},
            {QJsonObject{{QStringLiteral("id"), floor.model},
                         {QStringLiteral("transitions"), children},
                         {QStringLiteral("controls"), controls(floor.location, 0)}}});
        entry.insert(QStringLiteral("statusBar"), statusBar());
        list.append(entry);

        for (const Room &room : rooms()) {
            if (room.floor != floor.location)
                continue;
            // A room leads sideways to its neighbours, not further down, so its transitions stay
            // on the same level.
            QJsonArray sideways;
            for (int other : neighbours(room.location))
                sideways.append(transition(other, true));
            const QPointF c = room.rect.center();
            // The depth counts one and a half times, so deep rooms move the camera back as well. A
            // room 400 wide and 300 deep gives max(400, 450) * 0.75 + 300 = 637.5, with the eye
            // 701.25 high.
            const double distance = qMax(room.rect.width(), room.rect.height() * 1.5) * 0.75 + 300;
            QVector3D eye(float(c.x()), float(c.y() - distance), float(distance * 1.1));
            QVector3D target(float(c.x()), float(c.y()), 60);
            // Windows hang on the inside of the south front: a room with
            // windows is looked at from the north, over its north wall, so
            // that they face the camera.
            if (hasWindows(room.location)) {
                // The room's bottom is its larger y, the north side, so adding to it puts the
                // camera beyond the north wall. Both eye and target are replaced, as the usual
                // view looks from the south.
                eye = QVector3D(float(c.x()), float(room.rect.bottom() + windowViewBack), float(windowViewHeight));
                target = QVector3D(float(c.x()), float(c.y() - windowViewAhead), 100);
            }
            // Stays empty for rooms other than 504 and 505, and arrangement() then writes no
            // widget key.
            QJsonArray widgets;
            if (room.location == 504)
                widgets.append(widget("Entrance", 216, EngineryType::Camera, SubgineryType::Handling, "RightUp", 5, 3));
            if (room.location == 505)
                widgets.append(widget("Temperature", 231, EngineryType::TemperatureSensor, SubgineryType::Climate,
                                      "LeftDown", 4, 2));
            // The room's view shows the model of its whole floor, as rooms have no models of their
            // own; what makes it the room's is the camera and the controls.
            QJsonObject entry = location(
                room.location, room.name, room.title, {buildingId, floor.location, room.location},
                {arrangement(room.name, eye, target, {placed(floor.model, true)}, widgets)},
                {QJsonObject{{QStringLiteral("id"), floor.model},
                             {QStringLiteral("transitions"), sideways},
                             {QStringLiteral("controls"), controls(floor.location, room.location)}}});
            if (room.location == 504)
                entry.insert(QStringLiteral("statusBar"), statusBar());
            list.append(entry);
        }
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("locations"), list}});
}

} // namespace DemoProject
