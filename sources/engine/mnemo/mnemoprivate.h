#pragma once

#include "engine/mnemo/mnemocontrolfactory.h"
#include "logic/entities/arrangement.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRectF>
#include <QSharedDataPointer>
#include <QVector4D>

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace Quor::Ferlo::Bam {
class Root;
}

namespace Quor::Ferlo::Logic::Entities {
class Project;
}

namespace Quor::Ferlo::Engine {

class Mnemo;
class MnemoModel;
class SGMnemoFrame3D;
class SubgineryControl;

// The scene item's model set: the project shown, one scene model per model
// record of the project's document (built in parallel, one task per record,
// and installed on the GUI thread by a queued call), the sixteen subginery
// layers, the current location and arrangement, and the view rectangles.
//
// Every project write starts a new build generation; a built set that
// arrives after a newer write is released, never installed, so its
// controls never point at released equipment. A model whose task threw is
// dropped with a critical line naming its record.
//
// Ownership: models and layers are held here by shared pointers and have
// the item as QObject parent once installed (layers from their creation);
// the item deletes the set before its remaining children.
// Threads: GUI thread; the build tasks run inside setProject (which waits
// for them) and read only the document, the entity set and the control
// table; rebuildRenderModels runs on the scene-graph thread during a sync.
class MnemoPrivate : public QObject
{
    Q_OBJECT

public:
    using Models = std::vector<std::shared_ptr<MnemoModel>>;
    // The document of the project being shown; read at every project write.
    using DocumentSource = std::function<QSharedDataPointer<Bam::Root>(const Logic::Entities::Project *)>;

    explicit MnemoPrivate(Mnemo *mnemo);
    ~MnemoPrivate() override;

    // Replaces the project and rebuilds everything; returns once the build
    // tasks have finished.
    void setProject(Logic::Entities::Project *project);

    // Leaves the current location: its subgineries deactivate, every model unbinds.
    void leaveLocation();
    // Enters id: its first arrangement becomes current (kept when it has
    // none), its subgineries activate, models bind to its entries. Nothing
    // for an id the project does not have.
    void enterLocation(int id);

    // Render thread, during a sync: one empty render record slot per
    // installed model, filled when the model first shows.
    void rebuildRenderModels(SGMnemoFrame3D &frame);

    // Where builds read the document; without one, the client session's.
    static void setDocumentSource(DocumentSource source);
    static QSharedDataPointer<Bam::Root> documentOf(const Logic::Entities::Project *project);

    // The models one document builds, in record order (worker threads),
    // handed to owner's thread (the calling thread without one).
    static Models buildModels(const Bam::Root &document, const Logic::Entities::Project *project,
                              const MnemoControlCreators &creators, QThread *owner = nullptr);

    Mnemo *mnemo;
    Logic::Entities::Project *project = nullptr;
    Models models;
    std::vector<std::shared_ptr<SubgineryControl>> subgineryControls;
    Logic::Entities::Arrangement currentArrangement;
    int currentLocationId = -1;
    float ctrlsOpacity = 1.0f;
    QElapsedTimer sceneTimer;
    QElapsedTimer buildTimer; // from a project write to the installation of its models
    bool dirty = true;
    QRectF virtualView;
    QVector4D innerBounds;
    MnemoControlCreators creators = MnemoControlCreators::global();
    quint64 generation = 0;

public slots:
    void setModels(std::vector<std::shared_ptr<Quor::Ferlo::Engine::MnemoModel> > models);

private:
    void installBuilt(quint64 built, const Models &models);
};

} // namespace Quor::Ferlo::Engine

Q_DECLARE_METATYPE(std::vector<std::shared_ptr<Quor::Ferlo::Engine::MnemoModel> >)
