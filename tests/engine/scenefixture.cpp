/*
 * Builds a small two-location building as JSON and turns it into records, live equipment, a
 * project, and scene models whose controls count their calls. Small helpers make single records,
 * sections() assembles them into documents, projectRoot() reads those into a root, and Scene
 * builds the entities and project from it. modelRecord() picks one model's record, from which
 * buildModel() makes a scene model, by default with the creators of controlCreators(). Positions
 * come from markerCentre() and labelPosition(), but roomModel() repeats many as plain box numbers,
 * so a move has to be made in both.
 */
#include "scenefixture.h"

#include "engine/mnemo/mnemograph.h"
#include "logic/entities/modeltesting.h"

#include <QPointF>
#include <QQmlParserStatus>
#include <QUuid>

namespace SceneFixture {

using namespace Quor::Ferlo;
using DemoProject::Mesh;

namespace {

// The key is a name-based UUID of the decimal id, so it depends on the number alone: two records
// with the same id would share a key, whatever their section.
QString keyOf(int id)
{
    // Stable keys: the same document on every run.
    return QUuid::createUuidV5(QUuid(), QString::number(id)).toString();
}

// A horizontal disc of radius r as an upright prism.
Mesh disc(const QVector3D &centre, double radius, double z0, double z1)
{
    // Only x and y of the centre count; the height comes from z0 and z1.
    return Mesh::prism(centre.x(), centre.y(), radius, 12, z0, z1);
}

// half is half the side length, and the centre's z is ignored. The fire sensor at (150, 450) with
// half 60 gets x 90..210 and y 390..510.
Mesh boxAround(const QVector3D &centre, double half, double z0, double z1)
{
    return Mesh::box(centre.x() - half, centre.y() - half, z0, centre.x() + half, centre.y() + half, z1);
}

QJsonObject construction(const QVector<Mesh> &pieces, const QColor &colour, DemoProject::RawSections &raw)
{
    QJsonObject surface = DemoProject::surfaceJson(pieces, raw);
    surface.insert("color", DemoProject::colorJson(colour));
    return surface;
}

// target is the location the patch leads to, not the one it lies in: the ground floor's floor
// patch carries Room.
QJsonObject navigation(const QVector<Mesh> &pieces, int target, DemoProject::RawSections &raw)
{
    QJsonObject surface = DemoProject::surfaceJson(pieces, raw);
    surface.insert("LocationId", target);
    return surface;
}

// A device's parts are separate records with the same DeviceId, told apart by the one-character
// signature. TestControl::setupParts() later asks for them by that letter.
QJsonObject marker(int devId, char signature, const QVector<Mesh> &pieces, DemoProject::RawSections &raw)
{
    QJsonObject surface = DemoProject::surfaceJson(pieces, raw);
    surface.insert("DeviceId", devId);
    surface.insert("Signature", QString(QLatin1Char(signature)));
    return surface;
}

QJsonObject label(int devId)
{
    return {{"id", devId}, {"lId", 0}, {"pos", DemoProject::vectorJson(labelPosition(devId))}};
}

// A device's symbol "S" and click area "C" at its marker centre.
void symbolAndClick(QJsonArray &markers, int devId, DemoProject::RawSections &raw)
{
    // An id without a case in markerCentre() comes back as the origin, so its symbol would land in
    // the building's south-west corner without any error.
    const QVector3D c = markerCentre(devId);
    // The click box is wider and taller than the symbol, so it encloses it: around Light1 the disc
    // spans x 360..440 and z 2..6, the box x 340..460 and z 0..40. The boxes of the two lights
    // stay apart, as Light2's starts at x 540.
    markers.append(marker(devId, 'S', {disc(c, Geometry::markerRadius, 2, Geometry::markerTop)}, raw));
    markers.append(marker(devId, 'C', {boxAround(c, 60, 0, 40)}, raw));
}

// Floor slab and the walls of a model with its origin at (0, 0).
QJsonArray shell(DemoProject::RawSections &raw, bool glass)
{
    using namespace Geometry;
    QJsonArray surfaces;
    // The slab reaches from z = -20 up to 0, so the floor's surface is z = 0 and heights elsewhere
    // count from it. The side walls below end at y = 580, where the north wall begins, so the
    // corners do not overlap.
    surfaces.append(construction({Mesh::box(0, 0, -slab, width, depth, 0)}, slabColour(), raw));
    // Walls on three sides; the south side stays open to the camera.
    surfaces.append(construction({Mesh::box(0, depth - wall, 0, width, depth, wallHeight),
                                  Mesh::box(0, 0, 0, wall, depth - wall, wallHeight),
                                  Mesh::box(width - wall, 0, 0, width, depth - wall, wallHeight)},
                                 wallColour(), raw));
    // The pane is a surface of its own because a surface record has one colour, and this one is
    // translucent. It stands at x 350..650, y 200..210, between the camera in the south and the
    // two lights at y = 400.
    if (glass)
        surfaces.append(construction({Mesh::box(glassX0, glassY, 0, glassX1, glassY + glassThickness, glassTop)},
                                     glassColour(), raw));
    return surfaces;
}

QJsonObject groundFloor(DemoProject::RawSections &raw)
{
    QJsonArray navigations;
    // To the room: a patch on the floor; to the hall itself: an upright one by the west wall.
    navigations.append(navigation({Mesh::flat({QPointF(700, 380), QPointF(900, 380), QPointF(900, 520), QPointF(700, 520)}, 1)},
                                  Room, raw));
    // This patch is two units thick on the west wall's inner face, x 20..22, and its target is the
    // location that shows this same model.
    navigations.append(navigation({Mesh::box(Geometry::wall, 100, 0, Geometry::wall + 2, 200, 200)}, Hall, raw));

    QJsonArray markers;
    symbolAndClick(markers, Light1, raw);
    symbolAndClick(markers, Light2, raw);
    // The area has a symbol but no click part. Its disc ends at z 1.5, below the light symbols
    // that start at 2, so their faces never share a plane. The click boxes of the lights do reach
    // over its rim: the corner (460, 460) is about 41 from the centre, within the radius of 80.
    markers.append(marker(Area, 'S', {disc(markerCentre(Area), 80, 0.5, 1.5)}, raw));
    symbolAndClick(markers, Fire, raw);
    symbolAndClick(markers, Indicator, raw);
    symbolAndClick(markers, Panel, raw);
    symbolAndClick(markers, Missing, raw);

    QJsonArray labels;
    // Area, Panel and Missing have markers but get no label, while Orphan gets a label without a
    // marker.
    for (int devId : {int(Light1), int(Light2), int(Fire), int(Indicator), int(Orphan)})
        labels.append(label(devId));
    // shell() runs while this object is being put together, so the construction surfaces pass
    // through raw after the navigation and marker surfaces.
    return {{"id", GroundFloor},       {"key", keyOf(GroundFloor)},     {"constructionSurfaces", shell(raw, true)},
            {"navigationSurfaces", navigations}, {"enginerySurfaces", markers}, {"labels", labels}};
}

// Uses the same floor and walls as the hall, without the pane. Fixed devices are placed against
// the walls' inner faces, x = 20 in the west and y = 580 in the north, so a change of
// Geometry::wall or depth means new numbers here too.
QJsonObject roomModel(DemoProject::RawSections &raw)
{
    QJsonArray navigations;
    navigations.append(navigation({Mesh::flat({QPointF(100, 100), QPointF(300, 100), QPointF(300, 250), QPointF(100, 250)}, 1)},
                                  Hall, raw));
    QJsonArray markers;
    symbolAndClick(markers, Temperature, raw);
    // The blind: its slats ("S") along the north wall, the click area in front.
    markers.append(marker(Blind, 'S', {Mesh::box(400, 560, 150, 600, 575, 280)}, raw));
    // The click box encloses the slats, y 520..580 around 560..575 and z 100..290 around 150..280,
    // and ends exactly at the wall's inner face.
    markers.append(marker(Blind, 'C', {Mesh::box(400, 520, 100, 600, 580, 290)}, raw));
    // The camera: its body ("S") on the west wall's inner face under the
    // ceiling, its view ("Z") a wedge on the floor across most of the room.
    markers.append(marker(Camera, 'S', {Mesh::box(Geometry::wall, 285, 240, 50, 315, 270)}, raw));
    // The wedge starts at (35, 300), the middle of the camera body seen from above, and widens to
    // y 100..500 at x = 600. The camera has no "C" part.
    markers.append(marker(Camera, 'Z', {Mesh::flat({QPointF(35, 300), QPointF(600, 100), QPointF(600, 500)}, 1)}, raw));
    // The air pipe ("D") runs low from the room through the north wall and on
    // beyond it; its grille ("S") is in the room.
    markers.append(marker(AirPipe, 'D', {Mesh::box(700, 540, 100, 760, 1200, 160)}, raw));
    // The grille lies wholly inside the pipe's box, x 710..750 within 700..760 and z 110..150
    // within 100..160, and its middle matches markerCentre(AirPipe).
    markers.append(marker(AirPipe, 'S', {Mesh::box(710, 545, 110, 750, 575, 150)}, raw));
    // The door phone: its box ("F") sunk in the north wall, flush with the
    // wall's inner face, its face plate ("S") on that face, the click area
    // ("C") in front of it.
    markers.append(marker(DoorPhone, 'F', {Mesh::box(250, 580, 130, 290, 595, 190)}, raw));
    // The plate, the sunk box and the click area meet in the plane y = 580. The box takes 15 of
    // the wall's 20 units of depth, so it does not come out on the far side.
    markers.append(marker(DoorPhone, 'S', {Mesh::box(245, 576, 125, 295, 580, 195)}, raw));
    markers.append(marker(DoorPhone, 'C', {Mesh::box(230, 540, 110, 310, 580, 210)}, raw));
    QJsonArray labels{label(Temperature), label(Blind), label(Camera), label(AirPipe), label(DoorPhone)};
    return {{"id", RoomModel},        {"key", keyOf(RoomModel)},       {"constructionSurfaces", shell(raw, false)},
            {"navigationSurfaces", navigations}, {"enginerySurfaces", markers}, {"labels", labels}};
}

QJsonObject transition(int location, bool sameLevel)
{
    return {{"locationID", location}, {"sameLevel", sameLevel}};
}

QJsonObject control(int devId, bool clickable)
{
    return {{"engineryID", devId}, {"clickable", clickable}};
}

// The model is placed at the origin, so model coordinates are also scene coordinates and
// markerCentre() can be used for both.
QJsonObject arrangement(const QVector3D &eye, const QVector3D &centre, int model)
{
    return {{"title", "View"},
            {"position", DemoProject::vectorJson(eye)},
            {"center", DemoProject::vectorJson(centre)},
            {"models", QJsonArray{QJsonObject{{"id", model}, {"visibility", true}, {"position", DemoProject::vectorJson(0, 0, 0)}}}}};
}

// Each location gets one view and one model entry. path lists the locations from the root down to
// this one, which comes last: {Hall, Room} for the room.
QJsonObject location(int id, const QString &name, const QJsonArray &path, const QJsonObject &view, const QJsonObject &model)
{
    return {{"id", id},       {"key", keyOf(id)},    {"name", name}, {"title", name}, {"label", QString::number(id)},
            {"navigations", path}, {"arrangements", QJsonArray{view}}, {"models", QJsonArray{model}}};
}

} // namespace

// z is 0 in each case, since the height of a part is given where its mesh is made. For the blind,
// y is 560, the front of the slats and not their middle at 567.5.
QVector3D markerCentre(int devId)
{
    switch (devId) {
    case Light1:
        return {400, 400, 0};
    case Light2:
        return {600, 400, 0};
    case Area:
        return {500, 470, 0};
    case Fire:
        return {150, 450, 0};
    case Indicator:
        return {850, 250, 0};
    case Panel:
        return {850, 100, 0};
    case Missing:
        return {150, 100, 0};
    case Temperature:
        return {200, 400, 0};
    case Blind:
        return {500, 560, 0};
    case Camera:
        return {35, 300, 0};
    case AirPipe:
        return {730, 560, 0};
    case DoorPhone:
        return {270, 578, 0};
    // Orphan ends here too, as do unknown ids.
    default:
        return {};
    }
}

QVector3D labelPosition(int devId)
{
    // Has to be caught before the general rule at the end, which would put the label at (0, 0,
    // 150), above the building's corner.
    if (devId == Orphan)
        return {500, 100, 150};
    if (devId == Blind)
        return {500, 560, 290};
    // x = 10 is halfway into the west wall, which spans 0..20, at the height of the camera body's
    // top.
    if (devId == Camera)
        return {10, 300, 270};
    if (devId == AirPipe)
        return {730, 590, 130}; // in the wall, inside the pipe
    if (devId == DoorPhone)
        return {270, 590, 160}; // in the wall, inside the sunk box
    // Above the marker, clear of everything else.
    return markerCentre(devId) + QVector3D(0, 0, 150);
}

QMap<QString, QJsonDocument> sections()
{
    // Scratch for surfaceJson(): nothing reads it once the models are made, and the returned
    // documents do not include it.
    DemoProject::RawSections raw;
    QMap<QString, QJsonDocument> documents;
    documents.insert("header", QJsonDocument(QJsonObject{
                                   {"header", QJsonObject{{"version", "QF08"},
                                                          {"project", QJsonObject{{"id", ProjectId},
                                                                                  {"name", "Scene"},
                                                                                  {"title", "Scene"},
                                                                                  {"cloudCode", "000000000000"},
                                                                                  {"rootLocationID", Hall},
                                                                                  {"pin", "4321"}}}}}}));
    // extra is merged last, so a key it shares with the base fields replaces their value.
    const auto enginery = [](int id, const char *type, const QJsonObject &extra = {}) {
        QJsonObject object{{"id", id}, {"key", keyOf(id)}, {"type", type}, {"name", QStringLiteral("E%1").arg(id)}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    };
    documents.insert("engineries",
                     QJsonDocument(QJsonObject{{"engineries", QJsonArray{enginery(Light1, "DimmingLight"),
                                                                         enginery(Light2, "DimmingLight"),
                                                                         enginery(Area, "LightingArea"),
                                                                         enginery(Fire, "FireSensor"),
                                                                         enginery(Temperature, "TemperatureSensor"),
                                                                         enginery(Blind, "Blind"),
                                                                         enginery(Indicator, "Indicator"),
                                                                         enginery(Camera, "Camera"),
                                                                         enginery(AirPipe, "InflowAirPipe"),
                                                                         enginery(DoorPhone, "DoorPhone"),
                                                                         enginery(Panel, "Panel")}}}));
    const auto subginery = [](int id, const char *type, int location, const QJsonArray &members) {
        return QJsonObject{{"id", id},           {"key", keyOf(id)},           {"type", type},
                           {"name", QStringLiteral("S%1").arg(id)}, {"locationID", location}, {"engineries", members}};
    };
    documents.insert("subgineries",
                     QJsonDocument(QJsonObject{{"subgineries", QJsonArray{subginery(200, "Lighting", Hall, {Light1, Light2, Area}),
                                                                          subginery(201, "Alarm", Hall, {Fire}),
                                                                          subginery(202, "Climate", Room, {Temperature})}}}));
    documents.insert("models", QJsonDocument(QJsonObject{{"models", QJsonArray{groundFloor(raw), roomModel(raw)}}}));

    // Fire is the one control here that cannot be clicked. Orphan is listed although no device has
    // its id, and Missing is left out although the model has its markers.
    const QJsonObject hallModel{{"id", GroundFloor},
                                {"transitions", QJsonArray{transition(Room, true)}},
                                {"controls", QJsonArray{control(Light1, true), control(Light2, true), control(Area, true),
                                                        control(Fire, false), control(Indicator, true),
                                                        control(Panel, true), control(Orphan, true)}}};
    const QJsonObject roomEntry{{"id", RoomModel},
                                {"transitions", QJsonArray{transition(Hall, false)}},
                                {"controls", QJsonArray{control(Temperature, true), control(Blind, true),
                                                        control(Camera, true), control(AirPipe, true),
                                                        control(DoorPhone, true)}}};
    // Both cameras stand south of the building, at y = -700 and -500, and look north at (500, 300,
    // 0) through the side without a wall.
    documents.insert("locations",
                     QJsonDocument(QJsonObject{
                         {"locations", QJsonArray{location(Hall, "Hall", {Hall}, arrangement({500, -700, 800}, {500, 300, 0}, GroundFloor), hallModel),
                                                  location(Room, "Room", {Hall, Room}, arrangement({500, -500, 700}, {500, 300, 0}, RoomModel), roomEntry)}}}));
    return documents;
}

QSharedDataPointer<Bam::Root> projectRoot()
{
    // value() gives an empty document for a key that is not in the map, so the names used here
    // must match those in sections() exactly; a typo would not stop at this point.
    const QMap<QString, QJsonDocument> documents = sections();
    QSharedDataPointer<Bam::Root> root(new Bam::Root);
    root->readHeader(documents.value("header"));
    root->readSection(documents.value("engineries"), Bam::EntityType::Enginery);
    root->readSection(documents.value("subgineries"), Bam::EntityType::Subginery);
    root->readSection(documents.value("models"), Bam::EntityType::Model);
    root->readSection(documents.value("locations"), Bam::EntityType::Location);
    return root;
}

// Sends the pieces through the JSON form and back instead of filling a surface directly, so the
// mesh passes the same encoding and decoding as a project's own. The record lives only for this
// call.
Engine::MnemoSurface constructionMesh(const QVector<Mesh> &pieces, const QColor &colour)
{
    DemoProject::RawSections raw;
    const QSharedDataPointer<Bam::ConstructionSurface> record(
        Bam::ConstructionSurface::create(construction(pieces, colour, raw)));
    return Engine::MnemoSurface::fromConstruction(*record);
}

// The result points into root and is not owned by the caller, so it is valid only while root keeps
// that record. Empty entries are skipped.
const Bam::Model *modelRecord(const Bam::Root &root, int id)
{
    for (const auto &model : root.models) {
        if (model && model.constData()->id == id)
            return model.constData();
    }
    return nullptr;
}

TestControl::TestControl(const QString &className, EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
    , className(className)
{
}

// Either part may be absent, as "C" is for the area, the camera and the air pipe, hence the null
// checks. The symbol takes colour at this moment; a later change of the field does not reach the
// fill through this class's own updateColors(). The click part is kept from being drawn.
void TestControl::setupParts()
{
    ++setups;
    showPart('S');
    overlayPart('S');
    overlayPart('C');
    if (Quor::Ferlo::Engine::MnemoSurface *symbol = part('S')) {
        symbol->fill = colour;
        symbol->depthWrite = true;
    }
    if (Quor::Ferlo::Engine::MnemoSurface *click = part('C'))
        click->setDrawFlag(false);
}

// Counts calls, not changes: setting the same value twice adds two. The base class is not called.
void TestControl::setConfigSelected(bool selected)
{
    ++configSelections;
    configSelected = selected;
}

void TestControl::updateColors()
{
    ++colourUpdates;
    MnemoControl::updateColors();
}

// The parameter hides the field of the same name and is empty after the move, so code in this body
// would have to write this->memberIds to read the ids.
TestAreaControl::TestAreaControl(EngineryShell *equipment, QVector<int> memberIds)
    : TestControl(QStringLiteral("LightingAreaControl"), equipment)
    , memberIds(std::move(memberIds))
{
    colour = QColor(80, 80, 200);
}

// Rebuilds the list from scratch, in the order of memberIds. Clearing before the model check
// leaves no old pointers when there is no model. Ids without a control are skipped, so the list
// can be shorter than memberIds; the pointers are not owned.
void TestAreaControl::collectMembers()
{
    ++collections;
    m_members.clear();
    const MnemoModel *holder = model();
    if (!holder)
        return;
    for (const int id : memberIds) {
        if (MnemoControl *member = holder->findControl(id))
            m_members.push_back(member);
    }
}

void TestAreaControl::updateColors()
{
    // this-> is needed because the new variable already hides the method in its own initialiser.
    // The graph takes its colour before the base update runs.
    if (const auto graph = this->graph())
        graph->colour = graphColour;
    TestControl::updateColors();
}

MnemoControlCreators controlCreators()
{
    MnemoControlCreators creators;
    // Tries each type number with and without items and registers each class name once, as several
    // types may share a class. A type numbered above 71 is not tried, so a new one there needs a
    // higher bound.
    for (int type = -1; type <= 71; ++type) {
        for (const bool items : {false, true}) {
            const QString name = Quor::Ferlo::Engine::mnemoControlClass(Bam::EngineryType::Enum(type), items);
            if (name.isEmpty() || creators.has(name))
                continue;
            // name is captured by value because the creator runs long after the loop's string is
            // gone.
            creators.controls.insert(name, [name](EngineryShell *equipment) -> MnemoControl * {
                return new TestControl(name, equipment);
            });
        }
    }
    // insert() replaces a plain TestControl that the loop put under this name. In a model without
    // the two lights, such as the room's, the area simply collects no members.
    creators.controls.insert("LightingAreaControl", [](EngineryShell *equipment) -> MnemoControl * {
        return new TestAreaControl(equipment, {Light1, Light2});
    });
    creators.controls.insert("FireSensorControl", [](EngineryShell *equipment) -> MnemoControl * {
        auto *control = new TestControl("FireSensorControl", equipment);
        control->setMarkerKind(1);
        control->setMarkerColor(Qt::red);
        return control;
    });
    return creators;
}

QString classOf(const MnemoControl *control)
{
    // The cast gives null for a null pointer and for other control kinds, and both end as an empty
    // string. A TestAreaControl passes as well, since it derives from TestControl.
    const auto *test = qobject_cast<const TestControl *>(control);
    return test ? test->className : QString();
}

// Members are initialised in the order the class declares them, and the index reads m_root, so
// m_root has to stay declared first.
Scene::Scene()
    : m_root(projectRoot())
    , m_index(std::make_unique<Bam::ProjectIndex>(m_root, QString()))
    , m_manager(std::make_unique<EntityTesting::RecordingManager>())
{
    // The entities get a bare pointer to the manager, which stays owned by the scene and must
    // outlive them.
    m_entities.reset(new Logic::Entities::FRLEntities(m_manager.get(), nullptr, nullptr, ProjectId,
                                                      ModelTesting::allTestCreators()));
    m_entities->build(*m_root, *m_index);
    m_project = std::make_unique<Logic::Entities::Project>(nullptr, *m_root);
    m_project->setUserLocId(Hall);
    m_project->buildLocations(*m_root, *m_index);
    m_project->subscribePresets(m_entities);
}

Scene::~Scene()
{
    // Taken down in reverse: the project was handed the entities, and they hold on to the manager.
    // reset() drops only the scene's own reference, so a copy taken through entities() should be
    // gone before the scene is.
    m_project.reset();
    m_entities.reset();
    // The cast is valid because the constructor makes exactly this type. The lock is released at
    // the end of this body, before m_manager and its mutex are destroyed.
    auto *manager = static_cast<EntityTesting::RecordingManager *>(m_manager.get());
    QMutexLocker lock(manager->variableManager()->mutex());
    manager->variableManager()->clear();
}

Logic::Entities::IModel *Scene::locationModel(int locationId, int modelId) const
{
    const Logic::Entities::ILocation *location = m_project->location(locationId);
    return location ? location->model(modelId) : nullptr;
}

EngineryShell *Scene::enginery(int id) const
{
    return m_entities->findEnginery(id);
}

// Each call makes a new model that the caller owns; an id without a record gives null.
std::unique_ptr<MnemoModel> Scene::buildModel(int id, const MnemoControlCreators &creators) const
{
    const Bam::Model *record = modelRecord(*m_root, id);
    return record ? std::make_unique<MnemoModel>(*record, m_entities, creators) : nullptr;
}

std::unique_ptr<Engine::Mnemo> makeSceneItem(const QSizeF &size, Engine::RootUIControl *root)
{
    auto mnemo = std::make_unique<Engine::Mnemo>();
    mnemo->setControlCreators(controlCreators());
    mnemo->setSize(size);
    // No QML engine creates this item, so the two parser steps are called by hand, after the
    // creators and the size are set. They are protected in QQuickItem and reachable through the
    // interface.
    static_cast<QQmlParserStatus *>(mnemo.get())->classBegin();
    static_cast<QQmlParserStatus *>(mnemo.get())->componentComplete();
    // What main.qml binds.
    Engine::Mnemo *scene = mnemo.get();
    // With scene as the context object the connection ends when the item is destroyed, so the
    // lambda cannot meet a dead pointer. A project that root already has is not passed on until
    // the signal next fires.
    QObject::connect(root, &Engine::RootUIControl::projectChanged, scene,
                     [root, scene] { scene->setProject(root->project()); });
    return mnemo;
}

} // namespace SceneFixture
