#include "engine/mnemo/mnemoprivate.h"

#include "bam/model.h"
#include "bam/root.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/sgmnemoframe.h"
#include "engine/mnemo/sgrecords.h"
#include "engine/mnemo/subginerycontrol.h"
#include "engine/quorview.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"

#include <QDebug>
#include <QMetaType>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

namespace Quor::Ferlo::Engine {

namespace {

std::mutex s_sourceMutex;
MnemoPrivate::DocumentSource s_documentSource;

// Runs f on a thread of its own; where none can be started, here and now.
// Never deferred: a deferred task that nobody waits for would never run.
std::future<void> launch(std::function<void()> f)
{
    try {
        return std::async(std::launch::async, f);
    } catch (const std::system_error &error) {
        qWarning() << "Scene build: no thread could be started (" << error.what() << "); building here";
        std::packaged_task<void()> task(std::move(f));
        std::future<void> done = task.get_future();
        task();
        return done;
    }
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

void registerModelsType()
{
    static const int id = qRegisterMetaType<std::vector<std::shared_ptr<MnemoModel>>>(
        "std::vector<std::shared_ptr<Quor::Ferlo::Engine::MnemoModel> >");
    Q_UNUSED(id)
}

} // namespace

MnemoPrivate::MnemoPrivate(Mnemo *mnemo)
    : mnemo(mnemo)
{
    registerModelsType();
    sceneTimer.start();
}

MnemoPrivate::~MnemoPrivate()
{
    // Models before layers: a control's last look at its layer must find it.
    models.clear();
    subgineryControls.clear();
}

void MnemoPrivate::setDocumentSource(DocumentSource source)
{
    std::lock_guard<std::mutex> lock(s_sourceMutex);
    s_documentSource = std::move(source);
}

QSharedDataPointer<Bam::Root> MnemoPrivate::documentOf(const Logic::Entities::Project *project)
{
    DocumentSource source;
    {
        std::lock_guard<std::mutex> lock(s_sourceMutex);
        source = s_documentSource;
    }
    if (source)
        return source(project);
    // The document the client session loaded the project from.
    const QuorView *view = QuorView::instance();
    const Logic::LKiroUISession *session = view ? view->session() : nullptr;
    return session ? session->root() : QSharedDataPointer<Bam::Root>();
}

MnemoPrivate::Models MnemoPrivate::buildModels(const Bam::Root &document, const Logic::Entities::Project *project,
                                               const MnemoControlCreators &creators, QThread *owner)
{
    // Read only: the tasks share the list and the records.
    const JsonRecordList<Bam::Model> &records = document.models;
    const MnemoSurface::SharingScope sharing;
    const int count = records.size();
    Models built(static_cast<size_t>(count));
    std::vector<std::exception_ptr> errors(static_cast<size_t>(count));
    const QSharedPointer<Logic::Entities::FRLEntities> entities = project ? project->sharedEntities() : nullptr;
    QThread *target = owner ? owner : QThread::currentThread();

    // As many builders as cores, each taking the next record: a building of
    // a thousand models must not start a thousand threads.
    std::atomic<int> next{0};
    const auto builder = [&] {
        for (int i = next++; i < count; i = next++) {
            const Bam::Model *record = records.at(i).constData();
            if (!record)
                continue;
            try {
                auto model = std::make_shared<MnemoModel>(*record, entities, creators);
                model->moveToThread(target);
                built[size_t(i)] = std::move(model);
            } catch (...) {
                errors[size_t(i)] = std::current_exception();
            }
        }
    };
    const int workers = qBound(1, int(std::thread::hardware_concurrency()), qMax(1, count));
    std::vector<std::future<void>> running;
    running.reserve(size_t(workers));
    for (int w = 0; w < workers && next < count; ++w)
        running.push_back(launch(builder));
    for (auto &worker : running)
        worker.get();

    Models kept;
    kept.reserve(built.size());
    for (int i = 0; i < count; ++i) {
        if (errors[size_t(i)]) {
            const Bam::Model *record = records.at(i).constData();
            qCritical().noquote() << "Scene model" << (record ? QString::number(record->id) : QStringLiteral("?"))
                                  << "not built:" << describe(errors[size_t(i)]);
        } else if (built[size_t(i)]) {
            kept.push_back(std::move(built[size_t(i)]));
        }
    }
    return kept;
}

void MnemoPrivate::setProject(Logic::Entities::Project *newProject)
{
    // A set still queued for an earlier project is dropped when it arrives.
    ++generation;
    models.clear();
    subgineryControls.clear();
    subgineryControls.reserve(16);
    for (unsigned kind = 0; kind < 16; ++kind)
        subgineryControls.push_back(std::make_shared<SubgineryControl>(mnemo, kind));
    currentLocationId = -1;
    currentArrangement = Logic::Entities::Arrangement();
    project = newProject;
    emit mnemo->modelsChanged();
    if (!newProject)
        return;

    buildTimer.start();
    const QSharedDataPointer<Bam::Root> document = documentOf(newProject);
    if (!document)
        qCritical() << "Scene: no document for project" << newProject->id();
    Models built;
    // The document is held by its shared pointer: a writer of the session's
    // document detaches its own copy, so the tasks read an unchanging one.
    launch([&] {
        try {
            if (document)
                built = buildModels(*document.constData(), newProject, creators, mnemo->thread());
        } catch (...) {
            qCritical().noquote() << "Scene: models of project" << newProject->id()
                                  << "not built:" << describe(std::current_exception());
        }
    }).get();

    const quint64 mark = generation;
    QMetaObject::invokeMethod(
        this, [this, mark, built] { installBuilt(mark, built); }, Qt::QueuedConnection);
}

void MnemoPrivate::installBuilt(quint64 built, const Models &set)
{
    if (built != generation) {
        qDebug() << "Scene: a model set of a replaced project released";
        return;
    }
    setModels(set);
}

void MnemoPrivate::setModels(std::vector<std::shared_ptr<MnemoModel>> set)
{
    for (const auto &model : set)
        model->setParent(mnemo);
    models = std::move(set);
    for (const auto &layer : subgineryControls)
        layer->updateControls();
    emit mnemo->modelsChanged();
    qDebug().noquote() << "Models build " + QString::number(buildTimer.elapsed());
}

void MnemoPrivate::leaveLocation()
{
    if (project && currentLocationId != -1) {
        if (Logic::Entities::ILocation *location = project->location(currentLocationId)) {
            for (Logic::Entities::SubgineryShell *subginery : location->subgineries())
                subginery->deactivate();
        }
    }
    for (const auto &model : models)
        model->unbindLocation();
}

void MnemoPrivate::enterLocation(int id)
{
    if (!project)
        return;
    Logic::Entities::ILocation *location = project->location(id);
    if (!location)
        return;
    currentLocationId = id;
    // A location without arrangements keeps the camera where it is.
    if (!location->arrangements().empty())
        currentArrangement = location->arrangements().front();
    for (Logic::Entities::SubgineryShell *subginery : location->subgineries())
        subginery->activate();
    const std::vector<Logic::Entities::IModel *> &entries = location->iModels();
    for (const auto &model : models) {
        const auto entry = std::find_if(entries.cbegin(), entries.cend(), [&](const Logic::Entities::IModel *e) {
            return e && e->id() == model->id();
        });
        if (entry != entries.cend())
            model->bindLocationModel(*entry);
    }
}

void MnemoPrivate::rebuildRenderModels(SGMnemoFrame3D &frame)
{
    // One empty slot per model: the scene fills a slot when its model first
    // shows (Mnemo::syncNode).
    std::vector<std::unique_ptr<SG::RenderModel>> records(models.size());
    // The old records (and their GL objects) go here, on the render thread.
    frame.renderModels().swap(records);
    mnemo->m_modelsDirty = false;
}

} // namespace Quor::Ferlo::Engine
