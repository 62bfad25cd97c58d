// The colour update of generic markers: updateColors of 1,000 generic
// buttons (8 parts, 4 surfaces the controller reported on each, a valid
// on state) next to 1,000 dimming-lamp controls with the same part count,
// both over the program's own objects and controls. Before the timing, one
// pass of applySurfaces over every button is counted by the allocator: the
// run prints "applySurfaces allocations: <n>" and fails when n is not 0.
// Target: the generic update costs at most twice the lamp's.
//
//   bench_generics [benchmark options]
#include "../common/localkinds.h"
#include "bam/entity.h"
#include "engine/controls/generics/genericscontrol.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/generics/genericobjects.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/address.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/classid.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutexLocker>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Both atomics are initialised at compile time, so operator new can read them even for allocations
// made before main().
std::atomic<long> s_allocations{0};
std::atomic<bool> s_counting{false};

} // namespace

// Replaces the program's global allocator and counts the calls that reach it while s_counting is
// set. It must take memory from malloc(), as using new here would call itself. A size of 0 becomes
// 1, so that a null pointer can only mean failure.
void *operator new(std::size_t size)
{
    if (s_counting.load(std::memory_order_relaxed))
        s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both forms must free what the operator above took from malloc(); the compiler may pick the sized
// one.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

using namespace Quor::Ferlo;
namespace Entities = Quor::Ferlo::Logic::Entities;

namespace {

constexpr int controlCount = 1000;
constexpr char partKeys[] = "SCABDEFG"; // eight parts

// A state item as the controller sends it, routed to the readers.
template<typename T>
void deliverState(Synchronizer::IKiroManager &session, int id, int classId, const T &value,
                  const QString &tag = QString())
{
    // Each item gets a fresh key, so no two deliveries share one. The tag names the part a surface
    // is meant for and stays empty for plain values.
    const QUuid key = QUuid::createUuid();
    QExplicitlySharedDataPointer<Zenkot::SynItem> item(new Zenkot::SynItem(&key, qint64(0)));
    item->action = Zenkot::Action::state;
    auto *address = new Zenkot::Address(id, classId);
    address->tag = tag;
    item->setAddress(address);
    item->setData(new Zenkot::AtomData<T>(value));
    // The variable manager's mutex is held for the whole delivery and released on return.
    QMutexLocker lock(session.variableManager()->mutex());
    session.variableManager()->receiveSynItem(*item);
}

// The objects, records, parts and controls of one kind.
struct Markers
{
    // Builds parts, records, objects and controls in that order, each resting on the one before.
    // On failure it returns early and leaves the list of controls short or ending in null, so ask
    // complete() before using the result.
    Markers(const QString &type, const QString &objectClass, int firstId, const QJsonObject &attributes)
    {
        // Going through QByteArray stops at the terminator, giving eight keys; a loop over the
        // array itself would add a ninth part for the zero byte.
        for (const char key : QByteArray(partKeys)) {
            parts.push_back(std::make_unique<Bam::EnginerySurface>());
            parts.back()->Signature = key;
        }
        std::vector<const Bam::EnginerySurface *> list;
        for (const auto &part : parts)
            list.push_back(part.get());
        const auto create = Entities::EntityCreators::global().engineries.value(objectClass);
        if (!create)
            return;
        for (int i = 0; i < controlCount; ++i) {
            QJsonObject json{{"id", firstId + i}, {"key", QUuid::createUuid().toString()}, {"type", type},
                             {"name", QStringLiteral("Marker %1").arg(i)}};
            if (!attributes.isEmpty())
                json.insert("attributes", attributes);
            records.emplace_back(Bam::Enginery::create(json));
            Entities::EngineryShell::Providers none;
            // The object gets a raw pointer to the record. Growth of the vector moves only the
            // smart pointers, so the record stays where it is.
            objects.emplace_back(create(records.back().data(), none, &session));
            controls.emplace_back(Engine::createMnemoControl(objects.back().get()));
            if (!controls.back())
                return;
            controls.back()->loadParts(list);
            controls.back()->bindEquipment();
        }
    }
    ~Markers()
    {
        // All controls are unbound while their objects still exist; then the controls go, and the
        // objects last.
        for (auto &control : controls) {
            if (control)
                control->unbindEquipment();
        }
        controls.clear();
        objects.clear();
    }
    // The size check catches an early return, and the check of the last entry catches a null
    // control at the final place.
    bool complete() const { return controls.size() == size_t(controlCount) && controls.back(); }

    // Both kinds run the same two calls per control, so the benchmarks differ only in what the
    // controls do with them.
    void updateAll()
    {
        for (auto &control : controls) {
            control->setChanged();
            control->updateColors();
        }
    }

    // Members are destroyed in reverse order, so the session, parts and records outlive the
    // objects and controls that were given pointers to them. Keep this order.
    LargeProject::NullManager session;
    std::vector<std::unique_ptr<Bam::EnginerySurface>> parts;
    std::vector<QExplicitlySharedDataPointer<Bam::Enginery>> records;
    std::vector<std::unique_ptr<Entities::EngineryObject>> objects;
    std::vector<std::unique_ptr<Engine::MnemoControl>> controls;
};

// Ids run from the base upwards, 100000 to 100999 for buttons and 200000 to 200999 for lamps;
// main() computes them again to address its states.
constexpr int buttonBase = 100000;
constexpr int lampBase = 200000;

// Benchmark functions take only the state, so main() passes the markers through these; they must
// be set before the benchmarks run.
Markers *s_buttons = nullptr;
Markers *s_lamps = nullptr;

// One iteration updates all 1,000 buttons, so a time of 0.5 ms means 0.5 µs per control.
void BM_GenericsUpdateColors(benchmark::State &state)
{
    for (auto _ : state)
        s_buttons->updateAll();
}

void BM_LampUpdateColors(benchmark::State &state)
{
    for (auto _ : state)
        s_lamps->updateAll();
}

} // namespace

BENCHMARK(BM_GenericsUpdateColors)->Name("updateColors/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LampUpdateColors)->Name("updateColors/baseline")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Entities::registerGenericMetaTypes();
    // Four surfaces of the project and four the controller reports.
    const QJsonObject button{{"on", QJsonObject{{"title", "On"}, {"color", "#2e7d32"}}},
                             {"surfaces", QJsonArray{QJsonObject{{"signature", "A"}, {"fillColor", "#ff0000"}},
                                                     QJsonObject{{"signature", "B"}, {"edgeColor", "#00ff00"}},
                                                     QJsonObject{{"signature", "C"}, {"fillColor", "#0000ff"}},
                                                     QJsonObject{{"signature", "S"}, {"useLight", false}}}}};
    Markers buttons(QStringLiteral("Button"), QStringLiteral("ButtonObject"), buttonBase, button);
    Markers lamps(QStringLiteral("DimmingLight"), QStringLiteral("DimmingLightObject"), lampBase, QJsonObject());
    // The code below uses the controls without checking them, so an incomplete set ends the run
    // here.
    if (!buttons.complete() || !lamps.complete()) {
        std::fprintf(stderr, "the program builds no button or lamp controls\n");
        return 1;
    }
    for (int i = 0; i < controlCount; ++i) {
        const int id = buttonBase + i;
        deliverState<bool>(buttons.session, id, Zenkot::ClassId::Button_On, true);
        // S is set by the project and reported as well, D, E and F are only reported, A, B and C
        // come only from the project, and G has neither.
        for (const char key : QByteArray("SDEF")) {
            QGenericSurface surface;
            // The remainder keeps the blue channel in 0 to 255, so button 300 gets 44 and the
            // colours vary between buttons.
            surface.setFillColor(new QColor(0, 128, i % 256));
            surface.setEdgeColor(new QColor(255, 0, 0));
            deliverState<QGenericSurface>(buttons.session, id, Zenkot::ClassId::Button_Surfaces, surface,
                                          QString(QLatin1Char(key)));
        }
        deliverState<bool>(lamps.session, lampBase + i, Zenkot::ClassId::DimmingLight_On, true);
        // Levels run from 0 to 254 and start over, so lamp 255 is at 0 again.
        deliverState<unsigned char>(lamps.session, lampBase + i, Zenkot::ClassId::DimmingLight_BrightnessLevel,
                                    static_cast<unsigned char>(i % 255));
    }

    // One counted pass of applySurfaces over every button.
    std::vector<std::pair<Engine::Controls::GenericsControl *, const QList<Zenkot::GenericSurface> *>> passes;
    // Controls and their lists are collected beforehand, so that neither this vector nor the
    // lookups fall into the counted stretch.
    passes.reserve(controlCount);
    for (auto &control : buttons.controls) {
        // The cast is unchecked: it holds only while the control made for a button is a
        // GenericsControl.
        auto *generic = static_cast<Engine::Controls::GenericsControl *>(control.get());
        passes.emplace_back(generic, &generic->liveSurfaces());
    }
    s_allocations = 0;
    s_counting = true;
    for (const auto &pass : passes)
        pass.first->applySurfaces(*pass.second);
    // Switched off before printing, so that the output's own allocations are not counted.
    s_counting = false;
    const long allocations = s_allocations.load();
    std::printf("applySurfaces allocations: %ld (over %d controls, 4 live surfaces each)\n", allocations,
                controlCount);
    // A pass with nothing to apply would also count 0 allocations; the first button's list shows
    // that the reported surfaces arrived.
    if (passes.front().second->size() != 4) {
        std::fprintf(stderr, "the buttons hold %d live surfaces, not 4\n", int(passes.front().second->size()));
        return 1;
    }

    s_buttons = &buttons;
    s_lamps = &lamps;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The markers are locals of main(), so the pointers are cleared before they go.
    s_buttons = nullptr;
    s_lamps = nullptr;
    // The exit code carries the allocation result alone; the times are only printed for
    // comparison.
    return allocations == 0 ? 0 : 1;
}
