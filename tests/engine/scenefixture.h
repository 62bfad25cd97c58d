#pragma once

// A small building for the scene tests, generated as a project carries it:
// extruded floors, walls and a glass pane encoded as archive subsurfaces,
// navigation patches, equipment markers and labels, in two locations. The
// live model is built from it with the test kinds of the entity tests, and
// the scene's controls with the test control kinds below.
//
// Hall (location 1) shows the ground floor (model 100): two dimming lights
// with symbol and click parts ("S", "C") in one lighting area, a fire
// sensor, an indicator, a panel (no control), the markers of a device the
// project lacks and a label of no device. Its same-level transition leads
// to the room. Room (location 2) shows model 101: a temperature sensor, a
// blind, a camera in the west wall with its view wide on the floor, an air
// pipe through the north wall and a door phone sunk in it; its transition
// back to the hall is of the other kind.
#include "bam/model.h"
#include "demogeometry.h"
#include "bam/projectindex.h"
#include "bam/root.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/scenelinks.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSizeF>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QVector3D>

#include <memory>
#include <vector>

namespace Quor::Ferlo::Synchronizer {
class IKiroManager;
}

namespace SceneFixture {

using Quor::Ferlo::Engine::MnemoControl;
using Quor::Ferlo::Engine::MnemoControlCreators;
using Quor::Ferlo::Engine::MnemoModel;
using Quor::Ferlo::Logic::Entities::EngineryShell;

// Ids of the fixture project.
enum Id : int {
    ProjectId = 7,
    Hall = 1,
    Room = 2,
    GroundFloor = 100, // model of the hall
    RoomModel = 101,   // model of the room
    Light1 = 10,       // dimming light, member of Area
    Light2 = 11,       // dimming light, member of Area
    Area = 20,         // lighting area
    Fire = 30,         // fire sensor (alarm)
    Temperature = 31,  // temperature sensor, in the room
    Blind = 32,        // blind, in the room
    Indicator = 33,    // generic indicator
    Panel = 34,        // has markers but no control class
    Camera = 35,       // camera in the room's west wall, its label anchor inside the wall
    AirPipe = 36,      // air pipe through the room's north wall, its label anchor in the wall inside the pipe
    DoorPhone = 37,    // door phone sunk in the room's north wall, its label anchor inside its box
    Missing = 98,      // markers of a device the project does not have
    Orphan = 99,       // a label without device
};

// Geometry, in the building's units (centimetres).
namespace Geometry {
constexpr float width = 1000;    // x
constexpr float depth = 600;     // y
constexpr float slab = 20;       // floor thickness below z = 0
constexpr float wallHeight = 300;
constexpr float wall = 20;       // wall thickness
// The glass pane: from x0 to x1 along y = glassY .. glassY + glassThickness, up to glassTop.
constexpr float glassX0 = 350, glassX1 = 650, glassY = 200, glassThickness = 10, glassTop = 200;
// Marker symbols of the lights: flat prisms on the floor, radius 40, z 2..6.
constexpr float markerRadius = 40, markerTop = 6;
} // namespace Geometry

// Colours of the construction.
inline QColor slabColour() { return QColor(200, 196, 188); }
inline QColor wallColour() { return QColor(242, 239, 232); }
inline QColor glassColour() { return QColor(150, 200, 230, 90); }

// Where the fixture puts things.
QVector3D markerCentre(int devId);  // the centre of a device's symbol on its floor
QVector3D labelPosition(int devId); // its label ("pos")

// The project's sections as the archive holds them ("header", "engineries",
// "subgineries", "models", "locations"), keyed by their JSON key.
QMap<QString, QJsonDocument> sections();
// The project document read from the sections.
QSharedDataPointer<Quor::Ferlo::Bam::Root> projectRoot();

// A construction mesh of pieces, as a model record would give it.
Quor::Ferlo::Engine::MnemoSurface constructionMesh(const QVector<DemoProject::Mesh> &pieces, const QColor &colour);

// One model record of projectRoot(); null for another id.
const Quor::Ferlo::Bam::Model *modelRecord(const Quor::Ferlo::Bam::Root &root, int id);

// A test control: shows its "S" part, answers taps on "S" and "C", colours
// "S" in its colour, and counts what the scene asked of it.
class TestControl : public Quor::Ferlo::Engine::MnemoControlTemplate<Quor::Ferlo::Logic::Entities::EngineryObject>
{
    Q_OBJECT

public:
    TestControl(const QString &className, EngineryShell *equipment);

    QString className;
    QColor colour = QColor(255, 140, 0);
    int setups = 0;
    int colourUpdates = 0;
    int configSelections = 0;
    bool configSelected = false;

protected:
    void setupParts() override;
    void setConfigSelected(bool selected) override;

public slots:
    void updateColors() override;
};

// A lighting area's test control: its members are the controls of the given
// devices among its model's controls; its graph takes graphColour.
class TestAreaControl : public TestControl, public Quor::Ferlo::Engine::ILightingAreaLinks
{
    Q_OBJECT

public:
    TestAreaControl(EngineryShell *equipment, QVector<int> memberIds);

    void collectMembers() override;
    std::vector<MnemoControl *> memberControls() const override { return m_members; }

    QVector<int> memberIds;
    QColor graphColour = QColor(0, 255, 255);
    int collections = 0;

public slots:
    void updateColors() override;

private:
    std::vector<MnemoControl *> m_members;
};

// Test kinds for every control class: TestControl, the lighting area a
// TestAreaControl over Light1 and Light2, the fire sensor with marker kind 1
// in red.
MnemoControlCreators controlCreators();

// The class name a TestControl was made under; empty for other controls.
QString classOf(const MnemoControl *control);

// A scene item as main.qml makes it: sized, completed, with the test control
// kinds, and given root's project whenever root announces one.
std::unique_ptr<Quor::Ferlo::Engine::Mnemo> makeSceneItem(const QSizeF &size, Quor::Ferlo::Engine::RootUIControl *root);

// The fixture built: the document, its index, the live model (test kinds)
// and the project with its locations.
class Scene
{
public:
    Scene();
    ~Scene();

    const Quor::Ferlo::Bam::Root &root() const { return *m_root; }
    const QSharedPointer<Quor::Ferlo::Logic::Entities::FRLEntities> &entities() const { return m_entities; }
    Quor::Ferlo::Logic::Entities::Project *project() const { return m_project.get(); }
    // The entry for a model in a location; null when the location has none.
    Quor::Ferlo::Logic::Entities::IModel *locationModel(int locationId, int modelId) const;
    EngineryShell *enginery(int id) const;

    // A scene model of the fixture with the test controls.
    std::unique_ptr<MnemoModel> buildModel(int id, const MnemoControlCreators &creators = controlCreators()) const;

private:
    QSharedDataPointer<Quor::Ferlo::Bam::Root> m_root;
    std::unique_ptr<Quor::Ferlo::Bam::ProjectIndex> m_index;
    std::unique_ptr<Quor::Ferlo::Synchronizer::IKiroManager> m_manager;
    QSharedPointer<Quor::Ferlo::Logic::Entities::FRLEntities> m_entities;
    std::unique_ptr<Quor::Ferlo::Logic::Entities::Project> m_project;
};

} // namespace SceneFixture
