// The building scene with the large generated project (10,000 dimming lights
// in 1,000 locations, one model per location), in one run:
//
// - model build: every scene model of the project built in parallel, as a
//   project write does, next to reading the same project into its document
//   and index; target: at most twice the read (the machine's core count is
//   reported, since the build spreads over the cores);
// - frame: the scene item in a window on the display, the models of one
//   level shown, a repaint forced for every frame; the median frame time
//   next to the same window showing an empty project (same size, same
//   multisampling); target: at most four times the empty frame on llvmpipe.
//
// Lights have no scene control of their own yet: a bench-local control kind
// shows each one's marker. A timed tool with its own report; run it on a
// display with OpenGL, e.g.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_scene_frame [frames]
#include "../common/largedocument.h"
#include "../common/localcontrols.h"
#include "../common/localkinds.h"

#include "bam/entitykinds.h"
#include "bam/model.h"
#include "bam/projectindex.h"
#include "bam/root.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/mnemoprivate.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/project.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

constexpr int windowWidth = 1280;
constexpr int windowHeight = 800;
constexpr double frameTarget = 4;
constexpr double buildTarget = 2;

using LargeProject::Document;
using LargeProject::readDocument;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of each of n frames, a repaint forced before each.
std::vector<double> frameTimes(QQuickWindow &window, Mnemo &scene, int n)
{
    std::vector<double> times;
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    for (int i = 0; i < n + 5; ++i) {
        clock.start();
        scene.repaint();
        guard.start(5000);
        loop.exec();
        // The first frames set up the records and GL objects.
        if (i >= 5)
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return times;
}

// Installs the project's models (they arrive by a queued call).
void show(Mnemo &scene, Logic::Entities::Project *project, size_t models)
{
    scene.setProject(project);
    QElapsedTimer clock;
    clock.start();
    while (scene.models().size() < models && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

int main(int argc, char **argv)
{
    // One thread draws: frameSwapped then ends each frame on this thread.
    qputenv("QSG_RENDER_LOOP", "basic");
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? qMax(10, atoi(argv[1])) : 200;
    const unsigned cores = std::thread::hardware_concurrency();

    // The document, its live model and the bench controls.
    Document document = readDocument();
    LargeProject::NullManager manager;
    const auto entities = QSharedPointer<Logic::Entities::FRLEntities>::create(
        &manager, nullptr, nullptr, document.root->projectId(), LargeProject::creators());
    Logic::Entities::Project project(nullptr, *document.root);
    project.subscribePresets(entities);
    entities->build(*document.root, *document.index);
    project.setUserLocId(document.root->rootLocationId());
    project.buildLocations(*document.root, *document.index);
    const MnemoControlCreators controls = LargeProject::sceneControls();

    // Model build against the document read, three of each.
    std::vector<double> reads, builds;
    size_t controlCount = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        const Document again = readDocument();
        reads.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.start();
        const MnemoPrivate::Models models = MnemoPrivate::buildModels(*document.root, &project, controls);
        builds.push_back(double(clock.nsecsElapsed()) / 1e6);
        controlCount = 0;
        for (const auto &model : models)
            controlCount += model->controls().size();
    }
    const double readMs = median(reads);
    const double buildMs = median(builds);

    // The frame: the large project with one level's models shown, then an empty project.
    QSharedDataPointer<Bam::Root> emptyRoot(new Bam::Root);
    emptyRoot->loadHeader(LargeProject::project().header);
    Logic::Entities::Project empty(nullptr, *emptyRoot);
    const QSharedDataPointer<Bam::Root> large = document.root;
    const Logic::Entities::Project *emptyProject = &empty;
    MnemoPrivate::setDocumentSource([large, emptyRoot, emptyProject](const Logic::Entities::Project *p) {
        return p == emptyProject ? emptyRoot : large;
    });

    QQuickWindow window;
    window.resize(windowWidth, windowHeight);
    auto *scene = new Mnemo(window.contentItem());
    scene->setSize(QSizeF(windowWidth, windowHeight));
    scene->setControlCreators(controls);
    window.show();
    scene->setInnerBounds(QVector4D(0, 0, windowWidth, 0));

    show(*scene, &project, size_t(document.root->models.size()));
    // One level: the rooms whose path runs through the same floor, in a grid.
    Logic::Entities::Arrangement level;
    level.viewBox = Logic::Entities::ViewBox(QVector3D(25, -30, 45), QVector3D(25, 25, 0));
    int shown = 0;
    for (const auto &model : scene->models()) {
        if (model->id() <= 1 + LargeProject::floors || model->id() % LargeProject::floors != 3)
            continue;
        Logic::Entities::ModelPlacement &placement = level.models[model->id()];
        placement.x = float(shown % 10) * 5;
        placement.y = float(shown / 10) * 5;
        placement.visibility = 1;
        ++shown;
    }
    scene->applyArrangement(level);
    const double largeMs = median(frameTimes(window, *scene, frames));

    show(*scene, &empty, 0);
    scene->applyArrangement(Logic::Entities::Arrangement());
    const double emptyMs = median(frameTimes(window, *scene, frames));

    std::printf("scene model build: %zu models, %zu controls, %.1f ms on %u cores; document read %.1f ms: "
                "ratio %.2f (target <= %.2f)\n",
                size_t(document.root->models.size()), controlCount, buildMs, cores, readMs,
                readMs > 0 ? buildMs / readMs : 0.0, buildTarget);
    // Without settings the frame is not multisampled, in both runs alike.
    std::printf("scene frame (%dx%d, no multisampling, median of %d): %d models shown %.2f ms, empty project "
                "%.2f ms: ratio %.2f (target <= %.2f)\n",
                windowWidth, windowHeight, frames, shown, largeMs, emptyMs, emptyMs > 0 ? largeMs / emptyMs : 0.0,
                frameTarget);
    std::printf("bench-local kinds: %s; scene control: %s\n",
                LargeProject::standIns.isEmpty() ? "none" : qPrintable(LargeProject::standIns.join(", ")),
                LargeProject::localLightControl() ? "bench-local" : "built-in");
    scene->setProject(nullptr);
    MnemoPrivate::setDocumentSource(nullptr);
    delete scene;
    project.unsubscribePresets();
    return 0;
}
