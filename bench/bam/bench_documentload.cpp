// Reading a large generated project (10,000 engineries in 1,000 locations,
// each location with a model carrying inline geometry) into the document
// and building its index, next to a plain QJsonDocument parse of the same
// section bytes. The ratio of the two is the cost of the records and the
// index over parsing alone.
//
// Both measure repeated reads after one untimed warm-up read: the first read
// of a process also faults in every page of the heap it grows to (for this
// project some 30,000 pages, which costs more than the read itself in a
// virtual machine), and Google Benchmark would otherwise report that one
// cold read whenever it alone lasts the minimum time.
//
//   bench_document_load [benchmark options]
#include "app/processsetup.h"
#include "bam/projectindex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <benchmark/benchmark.h>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;

namespace {

constexpr int locationCount = 1000;
constexpr int engineryCount = 10000;
constexpr int floors = 10;

QString uuid(int n)
{
    return QStringLiteral("{6f1c2a50-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

QJsonObject vector(double x, double y, double z)
{
    return {{"x", x}, {"y", y}, {"z", z}};
}

// A box: 24 vertices, 36 fill indices and 24 edge indices.
QJsonObject boxSubsurface()
{
    QByteArray vertices(4 + 24 * 48, 0);
    qToLittleEndian(quint32(24), vertices.data());
    for (int v = 0; v < 24; ++v)
        for (int c = 0; c < 6; ++c) {
            const double value = (v + c) % 3;
            qToLittleEndian(value, vertices.data() + 4 + v * 48 + c * 8);
        }
    QByteArray indices(4 + 60 * 2, 0);
    qToLittleEndian(quint32(60), indices.data());
    for (int i = 0; i < 60; ++i)
        qToLittleEndian(quint16(i % 24), indices.data() + 4 + i * 2);
    return {{"vertices", QString::fromLatin1(vertices.toBase64())},
            {"indices", QString::fromLatin1(indices.toBase64())},
            {"fillCount", 36},
            {"edgesCount", 24}};
}

struct Project
{
    QVector<QPair<unsigned int, QByteArray>> sections;
    QByteArray header;
    QByteArray vertices;
    QByteArray indices;
    qint64 bytes = 0;
};

Project generate()
{
    Project project;
    const auto add = [&](unsigned int bit, const char *key, const QJsonArray &records) {
        const QByteArray bytes = QJsonDocument(QJsonObject{{QLatin1String(key), records}}).toJson(QJsonDocument::Compact);
        project.sections.append({bit, bytes});
        project.bytes += bytes.size();
    };
    project.header = QJsonDocument(QJsonObject{{"header", QJsonObject{{"version", "QF08"},
        {"project", QJsonObject{{"id", 1}, {"cloudCode", "123456789012"}, {"name", "Large"}, {"title", "Large"},
                                {"rootLocationID", 1}, {"pin", "0000"}}}}}}).toJson(QJsonDocument::Compact);

    QJsonArray engineries, providers, subgineries, locations, models;
    const QJsonObject subsurface = boxSubsurface();
    for (int e = 0; e < engineryCount; ++e) {
        engineries.append(QJsonObject{{"id", e + 1}, {"key", uuid(e + 1)}, {"name", QStringLiteral("Lamp %1").arg(e + 1)},
                                      {"type", "DimmingLight"}, {"label", QString::number(e + 1)},
                                      {"recipe", QJsonObject{{"ingredients", QJsonArray{QJsonObject{{"id", e + 1}}}}}}});
        providers.append(QJsonObject{{"id", e + 1}, {"key", uuid(100000 + e)}, {"type", "KnxDimmer"}, {"managerID", 1}});
    }
    for (int l = 0; l < locationCount; ++l) {
        const int id = l + 1;
        QJsonArray navigation{1};
        if (id > 1 && id <= 1 + floors)
            navigation.append(id);
        else if (id > 1 + floors)
            navigation = QJsonArray{1, 2 + (id % floors), id};
        QJsonArray controls;
        QJsonArray labels;
        QJsonArray enginerySurfaces;
        for (int c = 0; c < engineryCount / locationCount; ++c) {
            const int enginery = l * (engineryCount / locationCount) + c + 1;
            controls.append(QJsonObject{{"engineryID", enginery}, {"clickable", true}});
            labels.append(QJsonObject{{"id", enginery}, {"lId", 0}, {"pos", vector(c, 0, 1)}});
            enginerySurfaces.append(QJsonObject{{"DeviceId", enginery}, {"Signature", "S"},
                                                {"subsurfaces", QJsonArray{subsurface}}});
        }
        locations.append(QJsonObject{{"id", id}, {"key", uuid(200000 + id)}, {"name", QStringLiteral("Room %1").arg(id)},
                                     {"navigations", navigation},
                                     {"arrangements", QJsonArray{QJsonObject{{"title", "Top"}, {"position", vector(0, 10, 0)},
                                                                             {"center", vector(0, 0, 0)}}}},
                                     {"models", QJsonArray{QJsonObject{{"id", id}, {"controls", controls}}}}});
        models.append(QJsonObject{{"id", id}, {"key", uuid(300000 + id)},
                                  {"constructionSurfaces",
                                   QJsonArray{QJsonObject{{"color", QJsonObject{{"isDouble", true}, {"r", 1}, {"g", 1}, {"b", 1}, {"a", 1}}},
                                                          {"subsurfaces", QJsonArray{subsurface, subsurface}}}}},
                                  {"enginerySurfaces", enginerySurfaces},
                                  {"labels", labels}});
        subgineries.append(QJsonObject{{"id", id}, {"key", uuid(400000 + id)}, {"type", "Lighting"}, {"locationID", id}});
    }
    add(EntityType::Server, "servers", QJsonArray{QJsonObject{{"id", 1}, {"key", uuid(1)}, {"type", "Tolvex"}}});
    add(EntityType::Manager, "managers", QJsonArray{QJsonObject{{"id", 1}, {"key", uuid(2)}, {"type", "Knx"}, {"serverID", 1}}});
    add(EntityType::Provider, "providers", providers);
    add(EntityType::Enginery, "engineries", engineries);
    add(EntityType::Subginery, "subgineries", subgineries);
    add(EntityType::Model, "models", models);
    add(EntityType::Location, "locations", locations);
    project.vertices = QByteArray(4 << 20, 'v');
    project.indices = QByteArray(1 << 20, 'i');
    return project;
}

const Project &project()
{
    static const Project generated = generate();
    return generated;
}

void documentAndIndex(benchmark::State &state)
{
    const Project &p = project();
    const auto load = [&p] {
        QSharedDataPointer<Root> root(new Root);
        root->loadHeader(p.header);
        for (const auto &section : p.sections)
            root->loadSection(section.second, section.first);
        QByteArray vertices = p.vertices, indices = p.indices;
        root->setBinarySection(vertices, EntityType::Vertex);
        root->setBinarySection(indices, EntityType::Index);
        const ProjectIndex index(root, QString());
        benchmark::DoNotOptimize(index.engineryIndex(engineryCount));
    };
    load(); // warm-up: see the top of the file
    for (auto _ : state)
        load();
    state.SetBytesProcessed(state.iterations() * p.bytes);
}

void plainParse(benchmark::State &state)
{
    const Project &p = project();
    const auto parse = [&p] {
        benchmark::DoNotOptimize(QJsonDocument::fromJson(p.header));
        for (const auto &section : p.sections)
            benchmark::DoNotOptimize(QJsonDocument::fromJson(section.second));
    };
    parse(); // warm-up
    for (auto _ : state)
        parse();
    state.SetBytesProcessed(state.iterations() * p.bytes);
}

} // namespace

BENCHMARK(plainParse)->Name("document/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(documentAndIndex)->Name("document/ours")->Unit(benchmark::kMillisecond);
// Started as the program starts (the local zone read once, freed heap kept).
int main(int argc, char **argv)
{
    Quor::Ferlo::setUpProcess();
    project(); // generated before any measurement
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
