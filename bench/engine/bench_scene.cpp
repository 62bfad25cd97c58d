// Label occlusion as the scene asks it: 10,000 segments from eyes around a
// building to label anchors in its rooms, against the building's opaque
// triangles (four floors of 20 x 20 rooms: floors, walls split into panels,
// a desk per room; over 100,000 triangles). The triangle tree answers next
// to testing every triangle in order (stopping at the first hit), over the
// same triangles and segments; both give the same answers. The run ends
// with the ratio of the two (in CPU time, steadier on a shared machine),
// whose target is at least 20.
//
//   bench_scene [benchmark options]
#include "engine/mnemo/geometry.h"
#include "engine/mnemo/mnemosurface.h"
#include "engine/mnemo/triangletree.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace Quor::Ferlo::Engine;

namespace {

constexpr int floorsUp = 4;
constexpr int rooms = 20;         // per side and floor
constexpr float roomSize = 6;     // model units
constexpr float storey = 3.5f;
constexpr int panels = 8;         // wall panels across, each two triangles high
constexpr int segmentCount = 10000;
constexpr double target = 20;

// A quad from corner p along u and v, split into nu x nv cells of two triangles.
void addGrid(MnemoSurface &mesh, const QVector3D &p, const QVector3D &u, const QVector3D &v, int nu, int nv)
{
    const QVector3D normal = QVector3D::crossProduct(u, v).normalized();
    const quint32 base = quint32(mesh.vertices.size());
    for (int j = 0; j <= nv; ++j) {
        for (int i = 0; i <= nu; ++i) {
            const QVector3D q = p + u * (float(i) / nu) + v * (float(j) / nv);
            mesh.vertices.append(Vertex{q.x(), q.y(), q.z(), 1, normal.x(), normal.y(), normal.z()});
        }
    }
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            const quint32 a = base + quint32(j * (nu + 1) + i), b = a + 1, c = a + quint32(nu + 1), d = c + 1;
            mesh.fillIndices << a << b << d << a << d << c;
        }
    }
}

void addBox(MnemoSurface &mesh, const QVector3D &low, const QVector3D &size)
{
    const QVector3D x(size.x(), 0, 0), y(0, size.y(), 0), z(0, 0, size.z());
    addGrid(mesh, low, x, y, 1, 1);
    addGrid(mesh, low + z, x, y, 1, 1);
    addGrid(mesh, low, x, z, 1, 1);
    addGrid(mesh, low + y, x, z, 1, 1);
    addGrid(mesh, low, y, z, 1, 1);
    addGrid(mesh, low + x, y, z, 1, 1);
}

// One construction mesh per floor, as a model's surfaces would come.
QVector<MnemoSurface> building()
{
    QVector<MnemoSurface> floors;
    for (int f = 0; f < floorsUp; ++f) {
        MnemoSurface mesh;
        mesh.fill = QColor(200, 200, 190, 255);
        const float z = f * storey;
        for (int rx = 0; rx < rooms; ++rx) {
            for (int ry = 0; ry < rooms; ++ry) {
                const QVector3D corner(rx * roomSize, ry * roomSize, z);
                addGrid(mesh, corner, QVector3D(roomSize, 0, 0), QVector3D(0, roomSize, 0), 4, 4);
                addGrid(mesh, corner, QVector3D(roomSize, 0, 0), QVector3D(0, 0, storey), panels, 1);
                addGrid(mesh, corner, QVector3D(0, roomSize, 0), QVector3D(0, 0, storey), panels, 1);
                addBox(mesh, corner + QVector3D(1.5f, 2, 0), QVector3D(1.6f, 0.8f, 0.75f));
            }
        }
        floors.append(mesh);
    }
    return floors;
}

struct Scene
{
    TriangleTree tree;
    std::vector<Segment> segments;
};

// Eyes on a ring around and above the building, anchors at desk height in
// random rooms: the segments a frame of labels asks.
const Scene &scene()
{
    static const Scene built = [] {
        Scene s;
        const QVector<MnemoSurface> floors = building();
        QVector<const MnemoSurface *> meshes;
        for (const MnemoSurface &mesh : floors)
            meshes.append(&mesh);
        s.tree.build(meshes);
        QRandomGenerator random(2024);
        const float extent = rooms * roomSize;
        const QVector3D centre(extent / 2, extent / 2, 0);
        for (int i = 0; i < segmentCount; ++i) {
            const double angle = random.bounded(2 * M_PI);
            const QVector3D eye = centre + QVector3D(float(std::cos(angle)), float(std::sin(angle)), 0) * extent
                                  + QVector3D(0, 0, float(10 + random.bounded(40.0)));
            const QVector3D anchor(float((random.bounded(rooms) + 0.3 + 0.4 * random.generateDouble()) * roomSize),
                                   float((random.bounded(rooms) + 0.3 + 0.4 * random.generateDouble()) * roomSize),
                                   float(random.bounded(floorsUp) * storey + 1.2));
            s.segments.push_back({eye, anchor - eye});
        }
        return s;
    }();
    return built;
}

bool bruteForce(const Segment &segment)
{
    for (const auto &t : scene().tree.triangles()) {
        if (segmentHitsTriangle(segment.origin, segment.direction, t.a.toVector3D(), t.b.toVector3D(), t.c.toVector3D()))
            return true;
    }
    return false;
}

// One iteration answers every segment once.
void BM_OcclusionTree(benchmark::State &state)
{
    const Scene &s = scene();
    int hidden = 0;
    for (auto _ : state) {
        hidden = 0;
        for (const Segment &segment : s.segments)
            hidden += s.tree.hitsSegment(segment);
        benchmark::DoNotOptimize(hidden);
    }
    state.SetItemsProcessed(state.iterations() * qint64(s.segments.size()));
    state.counters["triangles"] = double(s.tree.triangles().size());
    state.counters["hidden"] = hidden;
}
BENCHMARK(BM_OcclusionTree)->Unit(benchmark::kMillisecond);

void BM_OcclusionBruteForce(benchmark::State &state)
{
    const Scene &s = scene();
    int hidden = 0;
    for (auto _ : state) {
        hidden = 0;
        for (const Segment &segment : s.segments)
            hidden += bruteForce(segment);
        benchmark::DoNotOptimize(hidden);
    }
    state.SetItemsProcessed(state.iterations() * qint64(s.segments.size()));
    state.counters["triangles"] = double(s.tree.triangles().size());
    state.counters["hidden"] = hidden;
}
BENCHMARK(BM_OcclusionBruteForce)->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints as usual and keeps each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Plain text: a reporter of our own does not get --benchmark_color, and
    // scripts read these lines.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
                hidden[run.run_name.function_name] = run.counters.count("hidden") ? run.counters.at("hidden").value : -1;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> times;
    std::map<std::string, double> hidden;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto tree = reporter.times.find("BM_OcclusionTree");
    const auto brute = reporter.times.find("BM_OcclusionBruteForce");
    if (tree != reporter.times.end() && brute != reporter.times.end() && tree->second > 0) {
        const double ratio = brute->second / tree->second;
        const bool same = reporter.hidden["BM_OcclusionTree"] == reporter.hidden["BM_OcclusionBruteForce"];
        std::printf("tree answers %.1fx the queries per second of testing every triangle (target %.0fx): %s; "
                    "hidden labels %s\n",
                    ratio, target, ratio >= target ? "met" : "NOT MET", same ? "agree" : "DIFFER");
    }
    benchmark::Shutdown();
    return 0;
}
