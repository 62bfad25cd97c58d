/*
 * Builds a synthetic project in memory and hands it over as serialised bytes. generate() fills
 * JSON arrays in one loop over the lights and one over the rooms, ties the records together by
 * running ids alone, and turns each kind of record into its own section. Geometry comes twice: as
 * base64 boxes inside the model records and as two filler blocks beside the sections. project()
 * keeps one result of the default size for the whole process, while a caller of generate() owns
 * what it gets.
 */
#pragma once

// The large generated project of the document benchmarks: 10,000 dimming
// lights on KNX dimmers in 1,000 locations (ten floors under one building,
// a lighting subginery and a model with inline geometry per location), as
// section bytes ready for Bam::Root. Generated once per process; the scaling
// benchmark generates other sizes with the same shape (ten lights per
// location, binary geometry in proportion).
#include "bam/entitykinds.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QVector>
#include <QtEndian>

namespace LargeProject {

using Quor::Ferlo::Bam::EntityType;

constexpr int locationCount = 1000;
constexpr int engineryCount = 10000;
constexpr int floors = 10;

// Pads n with zeros to the last twelve digits, so uuid(42) ends in 000000000042. Providers,
// locations, models and subgineries number their keys from different millions, which keeps those
// four kinds apart while each stays below a million records.
inline QString uuid(int n)
{
    return QStringLiteral("{6f1c2a50-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

inline QJsonObject vector(double x, double y, double z)
{
    return {{"x", x}, {"y", y}, {"z", z}};
}

// A box: 24 vertices, 36 fill indices and 24 edge indices.
inline QJsonObject boxSubsurface()
{
    // A 32-bit count, then 24 vertices of six doubles (48 bytes) each: 4 + 24 * 48 = 1156 bytes.
    QByteArray vertices(4 + 24 * 48, 0);
    qToLittleEndian(quint32(24), vertices.data());
    for (int v = 0; v < 24; ++v)
        for (int c = 0; c < 6; ++c) {
            // The values only cycle through 0, 1 and 2: vertex 0 gets 0 1 2 0 1 2, vertex 1 gets 1
            // 2 0 1 2 0.
            const double value = (v + c) % 3;
            qToLittleEndian(value, vertices.data() + 4 + v * 48 + c * 8);
        }
    // The 36 fill and 24 edge indices lie in one run of 60 16-bit values behind their count, 124
    // bytes in all; fillCount and edgesCount below must add up to that count.
    QByteArray indices(4 + 60 * 2, 0);
    qToLittleEndian(quint32(60), indices.data());
    // The remainder keeps each index below the vertex count: i = 59 refers to vertex 11.
    for (int i = 0; i < 60; ++i)
        qToLittleEndian(quint16(i % 24), indices.data() + 4 + i * 2);
    return {{"vertices", QString::fromLatin1(vertices.toBase64())},
            {"indices", QString::fromLatin1(indices.toBase64())},
            {"fillCount", 36},
            {"edgesCount", 24}};
}

struct Project
{
    // Each entry pairs an EntityType bit with the JSON of that kind; readers load them in this
    // order.
    QVector<QPair<unsigned int, QByteArray>> sections;
    QByteArray header;
    QByteArray vertices;
    QByteArray indices;
    // Sums the JSON sections only; the header and the binary blocks are not in it.
    qint64 bytes = 0;
};

inline Project generate(int size = engineryCount)
{
    // The minimum of 11 leaves room for the building (id 1) and its ten floors (ids 2 to 11)
    // however small the size; 10,000 lights give 1,000 rooms.
    const int rooms = qMax(1 + floors, size / 10);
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
    // Built once, but toJson() writes it out in full wherever it is used: twelve times per room at
    // the default size, ten for lights and two for the construction.
    const QJsonObject subsurface = boxSubsurface();
    for (int e = 0; e < size; ++e) {
        // The ingredient's id equals the id of the provider made in the same step, so each light
        // has a dimmer of its own.
        engineries.append(QJsonObject{{"id", e + 1}, {"key", uuid(e + 1)}, {"name", QStringLiteral("Lamp %1").arg(e + 1)},
                                      {"type", "DimmingLight"}, {"label", QString::number(e + 1)},
                                      {"recipe", QJsonObject{{"ingredients", QJsonArray{QJsonObject{{"id", e + 1}}}}}}});
        providers.append(QJsonObject{{"id", e + 1}, {"key", uuid(1000000 + e)}, {"type", "KnxDimmer"}, {"managerID", 1}});
    }
    for (int l = 0; l < rooms; ++l) {
        const int id = l + 1;
        // The path from the building down to the room itself. Room 12 gets 1, 4, 12 and room 20
        // gets 1, 2, 20: the remainder spreads rooms over floor ids 2 to 11.
        QJsonArray navigation{1};
        if (id > 1 && id <= 1 + floors)
            navigation.append(id);
        else if (id > 1 + floors)
            navigation = QJsonArray{1, 2 + (id % floors), id};
        QJsonArray controls;
        QJsonArray labels;
        QJsonArray enginerySurfaces;
        for (int c = 0; c < (size / rooms); ++c) {
            // Consecutive blocks of lights per room: at the default size room 1 holds lights 1 to
            // 10 and room 2 holds 11 to 20. The same id links control, label and surface.
            const int enginery = l * (size / rooms) + c + 1;
            controls.append(QJsonObject{{"engineryID", enginery}, {"clickable", true}});
            labels.append(QJsonObject{{"id", enginery}, {"lId", 0}, {"pos", vector(c, 0, 1)}});
            enginerySurfaces.append(QJsonObject{{"DeviceId", enginery}, {"Signature", "S"},
                                                {"subsurfaces", QJsonArray{subsurface}}});
        }
        locations.append(QJsonObject{{"id", id}, {"key", uuid(2000000 + id)}, {"name", QStringLiteral("Room %1").arg(id)},
                                     {"navigations", navigation},
                                     {"arrangements", QJsonArray{QJsonObject{{"title", "Top"}, {"position", vector(0, 10, 0)},
                                                                             {"center", vector(0, 0, 0)}}}},
                                     {"models", QJsonArray{QJsonObject{{"id", id}, {"controls", controls}}}}});
        models.append(QJsonObject{{"id", id}, {"key", uuid(3000000 + id)},
                                  {"constructionSurfaces",
                                   QJsonArray{QJsonObject{{"color", QJsonObject{{"isDouble", true}, {"r", 1}, {"g", 1}, {"b", 1}, {"a", 1}}},
                                                          {"subsurfaces", QJsonArray{subsurface, subsurface}}}}},
                                  {"enginerySurfaces", enginerySurfaces},
                                  {"labels", labels}});
        subgineries.append(QJsonObject{{"id", id}, {"key", uuid(4000000 + id)}, {"type", "Lighting"}, {"locationID", id}});
    }
    add(EntityType::Server, "servers", QJsonArray{QJsonObject{{"id", 1}, {"key", uuid(1)}, {"type", "Tolvex"}}});
    add(EntityType::Manager, "managers", QJsonArray{QJsonObject{{"id", 1}, {"key", uuid(2)}, {"type", "Knx"}, {"serverID", 1}}});
    add(EntityType::Provider, "providers", providers);
    add(EntityType::Enginery, "engineries", engineries);
    add(EntityType::Subginery, "subgineries", subgineries);
    add(EntityType::Model, "models", models);
    add(EntityType::Location, "locations", locations);
    // Computed in 64 bits and multiplied before dividing: 4 MiB times 10,000 would overflow an
    // int, and dividing first would round small sizes to nothing. The default size gives 4 MiB
    // here and 1 MiB of indices.
    project.vertices = QByteArray(int((qint64(4) << 20) * size / engineryCount), 'v');
    project.indices = QByteArray(int((qint64(1) << 20) * size / engineryCount), 'i');
    return project;
}

// The first call pays for the generation, so make it before timing starts. The reference stays
// valid until the process ends.
inline const Project &project()
{
    static const Project generated = generate();
    return generated;
}

} // namespace LargeProject
