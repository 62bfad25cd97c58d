#pragma once

#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemosurface.h"
#include "engine/mnemo/triangletree.h"

#include <QObject>
#include <QSharedPointer>
#include <QVector3D>
#include <QVector>

#include <map>
#include <vector>

namespace Quor::Ferlo::Bam {
class Model;
}

namespace Quor::Ferlo::Logic::Entities {
class FRLEntities;
class IModel;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine {

class MnemoControl;

namespace SG {
class RenderModel;
struct ModelSource;
} // namespace SG

// The scene's object for one model record of the project: its construction
// and navigation meshes, the triangle tree of its opaque walls, and one
// control per enginery drawn on it, in draw order (by rank, stable), with
// the lighting areas linked to their lights and their graphs built.
//
// Invariants: the controls are QObject children of the model; the control
// index maps each control's device id to its position in the controls.
// Threads: constructed on a model-building thread, reading only the record
// and the live model; moved to the GUI thread and used there, except
// writeControlStates, which runs while the scene graph synchronises.
class MnemoModel : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "anonymous")

public:
    // Ranks of controlRank: the controls are drawn in ascending rank.
    enum Rank : int { DefaultRank = 0, EmergencyRank = 10, LightingAreaRank = 20, HandlingRank = 30, AlarmRank = 100 };

    MnemoModel(const Bam::Model &record, const QSharedPointer<Logic::Entities::FRLEntities> &entities,
               const MnemoControlCreators &creators = MnemoControlCreators::global());
    ~MnemoModel() override;

    Q_INVOKABLE int id() const { return m_id; }

    MnemoControl *findControl(int devId) const;
    const std::vector<MnemoControl *> &controls() const { return m_controls; }

    QVector3D position() const { return m_position; }
    void setPosition(const QVector3D &position) { m_position = position; }
    float visibility() const { return m_visibility; }
    void setVisibility(float visibility) { m_visibility = visibility; }

    const std::vector<MnemoSurface> &surfaces() const { return m_surfaces; }
    const std::vector<MnemoNavSurface> &navigationSurfaces() const { return m_navigationSurfaces; }
    std::vector<MnemoNavSurface> &navigationSurfaces() { return m_navigationSurfaces; }
    // Built on first use (GUI thread): most models of a large site are
    // never looked through, and each tree costs as much as its walls.
    const TriangleTree &triangleTree() const;

    // A location shows the model: its placed controls are placed, activated
    // as clickable and bound; navigation meshes lead where the entry's
    // transitions go (same-level ones are also active).
    void bindLocationModel(const Logic::Entities::IModel *entry);
    // The location is left: no control placed or bound, no navigation mesh
    // drawn or active.
    void unbindLocation();
    // Sync: each control's drawing state into its slot of the model's record;
    // nothing while the model is hidden.
    void writeControlStates(SG::RenderModel &record) const;
    // What packing the model's render record reads.
    SG::ModelSource renderSource() const;

    static int controlRank(const MnemoControl *control);
    // Builds the outline graphs of the lighting-area controls among controls.
    static void buildLightingAreaGraphs(const std::vector<MnemoControl *> &controls);
    static void buildLightingAreaGraphs(MnemoModel &model) { buildLightingAreaGraphs(model.m_controls); }

private:
    mutable TriangleTree m_tree;
    mutable bool m_treeBuilt = false;
    int m_id = 0;
    QVector3D m_position;
    float m_visibility = 0.0f;
    std::vector<MnemoControl *> m_controls;
    std::map<int, int> m_controlIndex;
    std::vector<MnemoSurface> m_surfaces;
    std::vector<MnemoNavSurface> m_navigationSurfaces;
};

} // namespace Quor::Ferlo::Engine
