// The embedded demo project as the build writes it: the archive reads into a
// project without a message and holds what the live model and the scene
// need, its geometry decodes, the recordings keep their table, and the
// generator gives the same bytes in any time zone.
#include "bam/attributes/engineryattributes.h"
#include "bam/attributes/exchangeattributes.h"
#include "bam/attributes/providerattributes.h"
#include "bam/projectindex.h"
#include "bam/root.h"
#include "json/jsonconverters.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "synchronizer/kpzdataloader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;

namespace {

// The directory the build wrote the demo project to, passed in as a string literal. The archive
// and the recordings are read below it.
const QString outputDir = QStringLiteral(DEMO_OUTPUT_DIR);

// The code stays -1 when the program did not start, did not finish in time or crashed, so a
// comparison with 0 catches these cases too.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects what it wrote. After two minutes, or when it cannot be
// started, the untouched Run comes back with code -1 and empty texts; after a crash the code is -1
// too, but the texts are kept.
Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Run result;
    if (!process.waitForFinished(120000))
        return result;
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// A file that cannot be opened gives an empty array, just like an empty file. Two missing files
// would therefore compare equal, which is why sameBytesInAnyZoneAndLocale() first checks that the
// built file has content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A recording added here is compared between the generator's runs; its content is checked only if
// recordings_data() gets a row for it as well.
const QStringList recordingNames{"TmpLbkData.json",      "HumiLbkData.json",   "PressLbkData.json",
                                 "FlapLbkData.json",     "ValveLbkData.json",  "OnOffLbkData.json",
                                 "LightTotal.json",      "LightSensors.json",  "LightAttendance.json",
                                 "LightPercentage.json"};

// The paths are relative, so the same list serves the build's output directory and the directories
// the generator fills during the test.
QStringList outputFiles()
{
    QStringList files{"Project1.kpz", "demoproject.qrc"};
    for (const QString &name : recordingNames)
        files << "JSONs/" + name;
    return files;
}

// The project as the client reads it: the archive loader, then the full index.
struct Loaded
{
    // Stays null when the archive could not be read, so the tests check it before they use it.
    QSharedDataPointer<Root> root;
    QVector<TestSupport::CapturedMessage> messages;
};

// Reads the built archive afresh on each call and returns the project together with what was
// logged meanwhile. The message capture exists before the loader does, so messages from the
// loader's construction are held as well. The tests set up their TempEnvironment before calling
// this.
Loaded load()
{
    Loaded loaded;
    const QByteArray bytes = readAll(outputDir + "/Project1.kpz");
    TestSupport::MessageCapture capture;
    // The loader is given the address of the bytes, so they are declared before it and destroyed
    // after it.
    Synchronizer::KpzDataLoader loader(nullptr, &bytes,
                                       Synchronizer::FirmwarePartFlags(Synchronizer::FirmwareParts::Equipment
                                                                       | Synchronizer::FirmwareParts::Hardware
                                                                       | Synchronizer::FirmwareParts::Other),
                                       false);
    if (loader.readArchive())
        loaded.root = loader.root();
    loaded.messages = capture.messages();
    return loaded;
}

// Warnings and worse.
int problems(const QVector<TestSupport::CapturedMessage> &messages)
{
    int n = 0;
    for (const auto &m : messages)
        if (m.type == QtWarningMsg || m.type == QtCriticalMsg || m.type == QtFatalMsg)
            ++n;
    return n;
}

// Joins the texts of the messages that problems() counts, one per line, to explain a failed check.
QString dump(const QVector<TestSupport::CapturedMessage> &messages)
{
    QStringList lines;
    for (const auto &m : messages)
        if (m.type != QtDebugMsg && m.type != QtInfoMsg)
            lines << m.text;
    return lines.join('\n');
}

// Maps ids to the records of a list, in ascending order of id. Null records are left out and a
// repeated id keeps the last record, so a map smaller than its list reveals either case. The
// pointers belong to the project and are valid only as long as it lives unchanged.
template<typename T>
QMap<qint32, const T *> byId(const JsonRecordList<T> &list)
{
    QMap<qint32, const T *> map;
    for (const auto &record : list)
        if (record)
            map.insert(record->id, record.constData());
    return map;
}

// Gives null when the entity or its attributes are missing or the attributes are of another class;
// a class derived from A matches too. Loops can therefore use it as a filter and skip the entities
// that don't carry these attributes.
template<typename A>
const A *attributesOf(const Entity *entity)
{
    return entity ? dynamic_cast<const A *>(entity->attributes().constData()) : nullptr;
}

// One surface with its subsurfaces joined. Positions and normals run in step, one of each per
// vertex. Fill holds three indices per triangle and edges two per line, and both count into the
// joined positions.
struct Decoded
{
    QVector<QVector3D> positions;
    QVector<QVector3D> normals;
    QVector<quint32> fill;
    QVector<quint32> edges;
};

// Reads eight little-endian bytes as a double on a machine of either byte order. The bits are
// copied with memcpy, since reading the integer through a double pointer would break the aliasing
// rules.
double doubleAt(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Checks one surface's subsurfaces and appends them; the failure text names the surface.
QString decodeSurface(const SurfaceDesc &surface, Decoded &mesh)
{
    // An empty result means the surface passed. The first fault ends the decoding, so the mesh may
    // then hold only part of the surface.
    if (surface.subsurfaces.size() > 100)
        return QStringLiteral("%1 subsurfaces").arg(surface.subsurfaces.size());
    for (const auto &sub : surface.subsurfaces) {
        if (!sub)
            return QStringLiteral("null subsurface");
        // Kept decoded by the record, counts taken from the byte sizes.
        const QByteArray &vertices = sub->vertices;
        const QByteArray &indices = sub->indices;
        // Both buffers start with a four-byte count. A vertex takes 48 bytes, six doubles for
        // position and normal, and an index takes two. A rectangle with 4 vertices, 6 fill and 8
        // edge indices has 4 + 4 * 48 = 196 and 4 + 14 * 2 = 32 bytes. The minimum size is tested
        // first, so the header can be read below.
        if (vertices.size() < 4 || indices.size() < 4 || (vertices.size() - 4) % 48 || (indices.size() - 4) % 2)
            return QStringLiteral("buffer sizes %1/%2").arg(vertices.size()).arg(indices.size());
        const quint32 vertexCount = quint32(vertices.size() - 4) / 48;
        const quint32 indexCount = quint32(indices.size() - 4) / 2;
        if (qFromLittleEndian<quint32>(vertices.constData()) != vertexCount
            || qFromLittleEndian<quint32>(indices.constData()) != indexCount)
            return QStringLiteral("header counts differ from the sizes");
        // The first comparison comes before the subtraction because the counts are unsigned and
        // would wrap around. Fill indices come in threes and the rest in pairs: of 14 indices, 6
        // fill ones make two triangles and the other 8 four edges.
        if (sub->fillCount > indexCount || sub->fillCount % 3 || (indexCount - sub->fillCount) % 2)
            return QStringLiteral("fill %1 of %2 indices").arg(sub->fillCount).arg(indexCount);
        if (!sub->edgesCount || sub->edgesCount->value != indexCount - sub->fillCount)
            return QStringLiteral("edges count");
        // Indices in a subsurface start from its own first vertex. After a subsurface with 4
        // vertices the base is 4, so index 2 of the next one becomes 6 in the joined mesh.
        const quint32 base = quint32(mesh.positions.size());
        for (quint32 v = 0; v < vertexCount; ++v) {
            const char *p = vertices.constData() + 4 + v * 48;
            mesh.positions.append(QVector3D(float(doubleAt(p)), float(doubleAt(p + 8)), float(doubleAt(p + 16))));
            // The length is checked on the doubles, before the conversion to float, because float
            // is too coarse for a tolerance of 1e-9.
            const double nx = doubleAt(p + 24), ny = doubleAt(p + 32), nz = doubleAt(p + 40);
            if (std::abs(std::sqrt(nx * nx + ny * ny + nz * nz) - 1) > 1e-9)
                return QStringLiteral("normal of length %1").arg(std::sqrt(nx * nx + ny * ny + nz * nz));
            mesh.normals.append(QVector3D(float(nx), float(ny), float(nz)));
        }
        for (quint32 i = 0; i < indexCount; ++i) {
            const quint32 index = qFromLittleEndian<quint16>(indices.constData() + 4 + 2 * i);
            // Tested before the base is added. Afterwards a wrong index could land on a vertex of
            // another subsurface and go unnoticed.
            if (index >= vertexCount)
                return QStringLiteral("index %1 of %2 vertices").arg(index).arg(vertexCount);
            (i < sub->fillCount ? mesh.fill : mesh.edges).append(base + index);
        }
    }
    // Triangles face where their normals point, and have an area.
    for (int t = 0; t + 2 < mesh.fill.size(); t += 3) {
        const QVector3D a = mesh.positions.at(int(mesh.fill.at(t)));
        // The cross product follows the order of the corners. For (0,0,0), (100,0,0), (0,100,0) it
        // is (0,0,10000), which agrees with the normal (0,0,1); with the last two corners swapped
        // it points down and the dot product is -1.
        const QVector3D face = QVector3D::crossProduct(mesh.positions.at(int(mesh.fill.at(t + 1))) - a,
                                                       mesh.positions.at(int(mesh.fill.at(t + 2))) - a);
        // The length is twice the triangle's area, and testing it first keeps a collapsed triangle
        // from being judged by a direction it doesn't have. A dot product of 0.99 allows about 8
        // degrees between the face and the normal of its first corner.
        if (face.length() < 1e-3 || QVector3D::dotProduct(face.normalized(), mesh.normals.at(int(mesh.fill.at(t)))) < 0.99f)
            return QStringLiteral("triangle %1 against its normal").arg(t / 3);
    }
    return QString();
}

// Compares heights only within a triangle, with a tolerance of 1, so a mesh may have flat parts at
// different heights. A mesh without triangles passes, so the caller checks for that case first.
bool horizontal(const Decoded &mesh)
{
    for (int t = 0; t + 2 < mesh.fill.size(); t += 3) {
        const float a = mesh.positions.at(int(mesh.fill.at(t))).z();
        const float b = mesh.positions.at(int(mesh.fill.at(t + 1))).z();
        const float c = mesh.positions.at(int(mesh.fill.at(t + 2))).z();
        if (std::abs(a - b) > 1 || std::abs(a - c) > 1 || std::abs(b - c) > 1)
            return false;
    }
    return true;
}

// A recording read the way demo mode reads it: every stamp shifted so the
// last one falls on the clock's start. Texts are local wall-clock times; they
// are taken as UTC here so the machine's zone cannot bend the spacing.
struct Sample
{
    QDateTime time;
    bool valid;
    quint32 value;
};

// Returns the samples with shifted times and appends the original texts to stamps, so that both
// lists have the same index. Content that doesn't parse or has no values gives an empty result.
QVector<Sample> readRecording(QIODevice &device, const QDateTime &clockStart, QStringList &stamps)
{
    QVector<Sample> samples;
    const QJsonArray values = QJsonDocument::fromJson(device.readAll()).object().value("values").toArray();
    if (values.isEmpty())
        return samples;
    auto stampOf = [](const QJsonValue &value) {
        const QDateTime local = fromJsonValue<QDateTime>(value.toObject().value("timeStamp"));
        return QDateTime(local.date(), local.time(), Qt::UTC);
    };
    // One offset for the whole recording keeps the gaps as they are. If the last stamp is 20:00
    // and the clock starts at 21:00 that day, the offset is one hour and a stamp of 08:00 moves to
    // 09:00.
    const qint64 offset = stampOf(values.last()).msecsTo(clockStart);
    for (const QJsonValue &value : values) {
        const QJsonObject o = value.toObject();
        stamps << o.value("timeStamp").toString();
        // A value without an isValid entry counts as valid.
        samples.append({stampOf(value).addMSecs(offset), o.value("isValid").toBool(true),
                        quint32(o.value("value").toDouble(-1))});
    }
    return samples;
}

} // namespace

// The tests that look into the project load their own copy, so a change one of them makes, such as
// the mailbox added by building the index, is not seen by the others and each test can run alone.
class TestDemoProject : public QObject
{
    Q_OBJECT

private slots:
    void summaryMatchesGolden()
    {
        // The error output is compared first, so that a failing tool shows its own message rather
        // than just a wrong code. The summary is compared whole, so an intended change to the demo
        // project that alters it needs a new golden file.
        const Run summary = run(QStringLiteral(KPZ_TOOL), {"summary", outputDir + "/Project1.kpz"});
        QCOMPARE(summary.err, QString());
        QCOMPARE(summary.code, 0);
        QCOMPARE(summary.out, QString::fromUtf8(readAll(QStringLiteral(GOLDEN_SUMMARY))));
    }

    // The archive and the full index read without a warning, and the demo
    // completion gives the meeting room without a mailbox one of its own.
    void readsWithoutAMessage()
    {
        TestSupport::TempEnvironment environment;
        Loaded loaded = load();
        QVERIFY2(loaded.root, qPrintable(dump(loaded.messages)));
        QVERIFY2(problems(loaded.messages) == 0, qPrintable(dump(loaded.messages)));
        QCOMPARE(loaded.root->firmwareType(), FirmwareType::Demo);

        // Counted before the index is built, because building it appends a provider to this same
        // project. Taken afterwards, the number would already include the new mailbox.
        const int providers = loaded.root->providers.size();
        TestSupport::MessageCapture capture;
        ProjectIndex index(loaded.root, QStringLiteral("exchange"));
        QVERIFY2(problems(capture.messages()) == 0, qPrintable(dump(capture.messages())));

        QCOMPARE(loaded.root->providers.size(), providers + 1);
        // The completion puts the new mailbox at the end of the list. Its alias is made from its
        // own id, so a mailbox with id 900 has to be called "EwsRoom 900".
        const Provider *mailbox = loaded.root->providers.last().constData();
        QCOMPARE(mailbox->type, ProviderType::EwsRoom);
        const auto *alias = attributesOf<EwsMailboxAttributes>(mailbox);
        QVERIFY(alias);
        QCOMPARE(alias->alias, QStringLiteral("EwsRoom %1").arg(mailbox->id));
        // The index gives a position in the list, not a record. The meeting room with id 271 must
        // then have the new mailbox as its one ingredient.
        const Enginery *green = loaded.root->engineries.at(index.engineryIndex(271)).constData();
        QCOMPARE(green->type, EngineryType::MeetingRoom);
        QCOMPARE(green->recipe->ingredients.size(), 1);
        QCOMPARE(green->recipe->ingredients.first()->id, mailbox->id);
        QVERIFY(index.managerIndex(mailbox->managerID) >= 0);
    }

    // What the live models need: kinds that have objects, references that
    // resolve, and the lighting the demo shows off.
    void equipmentForTheLiveModel()
    {
        TestSupport::TempEnvironment environment;
        const Loaded loaded = load();
        QVERIFY(loaded.root);
        const Root &root = *loaded.root;
        const auto servers = byId(root.servers);
        const auto managers = byId(root.managers);
        const auto providers = byId(root.providers);
        const auto engineries = byId(root.engineries);
        // Equal sizes prove that the list has no null record and no repeated id, since byId()
        // drops the one and merges the other.
        QCOMPARE(servers.size(), root.servers.size());
        QCOMPARE(engineries.size(), root.engineries.size());

        // Kinds without a client object would only be logged; the access
        // group's door and turnstile stand there on purpose (reported unknown);
        // the pool shows that a project holding one loads, the climate group's
        // stove that a group member without an object is left out.
        const QSet<int> accessKinds{EngineryType::Door, EngineryType::Turnstile};
        const QSet<int> withoutObject{EngineryType::AudioRenderer,
                                      EngineryType::VideoRenderer,
                                      EngineryType::PushSensor, EngineryType::MotionSensor, EngineryType::Screen,
                                      EngineryType::Unknown};
        const QSet<int> providerKinds{
            ProviderType::DaliDimmer, ProviderType::DaliRelay, ProviderType::DaliTunableWhite,
            ProviderType::DaliLightSensor, ProviderType::DaliPresenceSensor, ProviderType::DaliPushButton,
            ProviderType::DaliEmergency, ProviderType::DaliRgbwaf, ProviderType::VantoroDimmer,
            ProviderType::KnxDimmer, ProviderType::KnxRelay, ProviderType::KnxMotor,
            ProviderType::KnxTemperatureSensor, ProviderType::ObrikDimmer, ProviderType::ObrikGroup,
            ProviderType::EwsRoom, ProviderType::EwsEquipment, ProviderType::MercuryElectricMeter,
            ProviderType::VantoroRelay, ProviderType::VantoroCombiLight, ProviderType::VantoroCombiPresence,
            ProviderType::VantoroTunableWhite, ProviderType::OstrelDaliDimmer, ProviderType::OstrelDaliRelay,
            ProviderType::OstrelDaliTunableWhite, ProviderType::OstrelDaliLightSensor,
            ProviderType::OstrelDaliPresenceSensor, ProviderType::OstrelDaliCombiLight,
            ProviderType::OstrelDaliCombiPresence};
        // Used in both directions: a manager of a kind not listed fails in the loop, and a listed
        // kind that no manager has fails in the comparison after it.
        const QSet<int> managerKinds{ManagerType::Dali, ManagerType::Vantoro, ManagerType::OstrelDali,
                                     ManagerType::Knx, ManagerType::Obrik, ManagerType::Ews, ManagerType::Mercury};
        QSet<int> seenManagers;
        for (const Manager *m : managers) {
            QVERIFY2(managerKinds.contains(m->type), qPrintable(QString::number(m->id)));
            QVERIFY(servers.contains(m->serverID));
            seenManagers << m->type;
        }
        QCOMPARE(seenManagers, managerKinds);
        QSet<int> serverKinds;
        for (const Server *s : servers)
            serverKinds << s->type;
        QCOMPARE(serverKinds, (QSet<int>{ServerType::Nesk, ServerType::Tolvex}));
        // The recipes turned round, filled while the engineries are checked. The lighting area
        // check further down uses it to find who else works with a provider.
        QMap<int, QSet<int>> users; // provider id -> enginery ids
        for (const Provider *p : providers) {
            QVERIFY2(providerKinds.contains(p->type), qPrintable(QString::number(p->id)));
            QVERIFY(managers.contains(p->managerID));
        }
        // Recipes name providers that the demo gateway builds too, so its
        // lookups find them; it never looks up those of bookable resources.
        const QSet<int> builtByTheGateway{
            ProviderType::DaliDimmer, ProviderType::DaliRelay, ProviderType::DaliTunableWhite,
            ProviderType::DaliLightSensor, ProviderType::DaliPresenceSensor, ProviderType::DaliPushButton,
            ProviderType::DaliEmergency, ProviderType::DaliRgbwaf, ProviderType::VantoroDimmer,
            ProviderType::ObrikDimmer};
        for (const Enginery *e : engineries) {
            QVERIFY2(!withoutObject.contains(e->type), qPrintable(QString::number(e->id)));
            QVERIFY2(!accessKinds.contains(e->type) || (e->id == 316 || e->id == 317), qPrintable(QString::number(e->id)));
            QVERIFY2(e->type != EngineryType::Stove || e->id == 321, qPrintable(QString::number(e->id)));
            const bool bookable = e->type == EngineryType::MeetingRoom || e->type == EngineryType::Workplace;
            if (e->recipe)
                for (const auto &ingredient : e->recipe->ingredients) {
                    // This has to come before the next check, which follows the pointer found for
                    // the id; for an unknown id that pointer would be null.
                    QVERIFY2(providers.contains(ingredient->id), qPrintable(QString::number(e->id)));
                    QVERIFY2(bookable || builtByTheGateway.contains(providers.value(ingredient->id)->type),
                             qPrintable(QString::number(e->id)));
                    users[ingredient->id] << e->id;
                }
        }

        // Every kind of group; members resolve, and groups answered by the
        // gateway list only members that have couples there.
        QSet<int> groupKinds;
        for (const auto &s : root.subgineries) {
            groupKinds << s->type;
            QVERIFY(s->locationID >= 0);
            for (const auto &member : s->engineries) {
                // Proves that the member exists before its type is read through the pointer.
                // Meeting rooms and workplaces are accepted in coworking groups only.
                QVERIFY2(engineries.contains(member->value), qPrintable(QString::number(s->id)));
                const auto type = engineries.value(member->value)->type;
                if (s->type != SubgineryType::Coworking)
                    QVERIFY(type != EngineryType::MeetingRoom && type != EngineryType::Workplace);
            }
            if (s->type == SubgineryType::Multiroom)
                QVERIFY(s->engineries.isEmpty());
            if (s->type == SubgineryType::Access)
                QCOMPARE(s->engineries.size(), 2);
        }
        // Kinds are counted once however many groups have them, so a kind added to or dropped from
        // the demo changes this number.
        QCOMPARE(groupKinds.size(), 16);

        // The air group holds the units and their parts only.
        QSet<int> unitMembers;
        // Collects the ids of the ventilation units and of the parts they list, at least six for
        // each unit. The check after it goes one way: a member of the air group must be in this
        // set, but a part need not be in the group.
        for (const Enginery *unit : engineries) {
            if (unit->type != EngineryType::VentilationUnit)
                continue;
            const auto *parts = attributesOf<VentilationUnitAttributes>(unit);
            QVERIFY(parts && parts->engineries.size() > 5);
            unitMembers << unit->id;
            for (const auto &part : parts->engineries)
                unitMembers << part->value;
        }
        for (const auto &s : root.subgineries)
            if (s->type == SubgineryType::Air)
                for (const auto &member : s->engineries)
                    QVERIFY(unitMembers.contains(member->value));

        // The door phone shows the entrance camera.
        for (const Enginery *e : engineries) {
            if (e->type != EngineryType::DoorPhone)
                continue;
            const auto *door = attributesOf<DoorPhoneAttributes>(e);
            QVERIFY(door && door->video && door->video->id);
            // The source is checked before the id is looked up, since the id is taken as that of
            // an enginery, here one of type Camera.
            QCOMPARE(door->video->source, VideoSource::Camera);
            QCOMPARE(engineries.value(door->video->id->value)->type, EngineryType::Camera);
        }

        // One DALI-2 device: light sensor, presence sensor and push button on one address.
        QSet<int> instances;
        // An address is the manager together with the device number. The three providers must
        // leave one address in this set and three different numbers in the instances, so two of
        // them on the same instance would fail.
        QSet<QPair<int, int>> addresses;
        for (const Provider *p : providers) {
            if (p->type != ProviderType::DaliLightSensor && p->type != ProviderType::DaliPresenceSensor
                && p->type != ProviderType::DaliPushButton)
                continue;
            const auto *bind = attributesOf<DefaultDali2PvdAttributes>(p);
            QVERIFY(bind && bind->instance);
            QCOMPARE(bind->binding, BusBinding::Device);
            addresses << qMakePair(p->managerID, int(bind->device));
            instances << bind->instance->value;
        }
        QCOMPARE(addresses.size(), 1);
        QCOMPARE(instances.size(), 3);

        // The lighting area shares its lamp and sensor devices with three
        // lights and both sensors.
        QSet<int> sharing;
        QSet<int> sharingKinds;
        for (const Enginery *e : engineries) {
            if (e->type != EngineryType::LightingArea)
                continue;
            QCOMPARE(e->recipe->type, RecipeType::Piecemeal);
            // Goes from the area's ingredients through the users map to the other engineries on
            // the same providers, leaving out push buttons. The set counts an enginery once even
            // if it shares several providers with the area.
            for (const auto &ingredient : e->recipe->ingredients)
                if (providers.value(ingredient->id)->type != ProviderType::DaliPushButton)
                    for (int user : users.value(ingredient->id))
                        if (user != e->id) {
                            sharing << user;
                            sharingKinds << engineries.value(user)->type;
                        }
        }
        QCOMPARE(sharing.size(), 5);
        QVERIFY(sharingKinds.contains(EngineryType::LightSensor));
        QVERIFY(sharingKinds.contains(EngineryType::PresenceSensor));

        // Every light kind, with the settings the lighting pages show.
        QSet<int> lightKinds;
        QSet<int> rgbRecipes;
        for (const Enginery *e : engineries) {
            lightKinds << e->type;
            // Picked by the class of the attributes and not by the enginery type, so the limits
            // are compared for each light that carries them.
            if (const auto *dim = attributesOf<DimmingLightAttributes>(e)) {
                QCOMPARE(dim->lowerLimit, 10u);
                QCOMPARE(dim->upperLimit, 95u);
            }
            if (const auto *tw = attributesOf<TunableWhiteLightAttributes>(e)) {
                QCOMPARE(tw->warmestColor, 2700u);
                QCOMPARE(tw->coolestColor, 6500u);
            }
            if (const auto *dynamic = attributesOf<DynamicLightAttributes>(e)) {
                QCOMPARE(dynamic->scenarios.size(), 3);
                for (const auto &scenario : dynamic->scenarios)
                    QVERIFY(scenario->color.isValid());
            }
            if (e->type == EngineryType::RgbLight)
                rgbRecipes << e->recipe->type;
            // An indicator with three alarms has to belong to a custom type. The loops search the
            // equipment lists of all custom types for its id.
            if (e->type == EngineryType::Indicator && attributesOf<IndicatorAttributes>(e)->alarms.size() == 3) {
                bool typed = false;
                for (const auto &custom : root.customTypes)
                    for (const auto &id : custom->equipments)
                        typed = typed || id->value == e->id;
                QVERIFY(typed);
            }
        }
        // Walks the numbers from the first to the last light kind, so it counts on them being
        // consecutive. A kind inserted between these two must also appear in the demo project.
        for (int kind = EngineryType::SwitchingLight; kind <= EngineryType::EmergencyUnit; ++kind)
            QVERIFY2(lightKinds.contains(kind), qPrintable(QString::number(kind)));
        QCOMPARE(rgbRecipes, (QSet<int>{RecipeType::Simple, RecipeType::Rgb}));
    }

    // --help names the demo logins, and they open the archive's project.
    void helpNamesTheDemoLogins()
    {
        const Run help = run(QStringLiteral(DEMOPROJECT_TOOL), {"--help"});
        QCOMPARE(help.code, 0);
        // Both patterns depend on the wording of the help text. If it changes, the capture is
        // empty and the check below fails with the whole text shown.
        const QString pin = QRegularExpression("project pin: (\\S+)").match(help.out).captured(1);
        const QString password = QRegularExpression("user \"operator\": password \"([^\"]+)\"").match(help.out).captured(1);
        QVERIFY2(!pin.isEmpty() && !password.isEmpty(), qPrintable(help.out));

        TestSupport::TempEnvironment environment;
        Loaded loaded = load();
        QVERIFY(loaded.root);
        QVERIFY(loaded.root->checkPin(pin));
        QMap<QString, const User *> users;
        for (const auto &user : loaded.root->users)
            users.insert(user->login, user.constData());
        // The map sorts by login, so the order of the users in the archive doesn't matter. An
        // extra or missing user fails here, before the entries are followed as pointers.
        QCOMPARE(users.keys(), (QStringList{"guest", "operator"}));
        QCOMPARE(users["guest"]->passwordEncoding, HashType::None);
        QVERIFY(users["guest"]->checkPassword(QString()));
        QCOMPARE(users["guest"]->rootLocationID, loaded.root->rootLocationId());
        QCOMPARE(users["operator"]->passwordEncoding, HashType::Md5);
        QVERIFY(users["operator"]->checkPassword(password));
        // The altered password must be refused, which shows that the check before it did not pass
        // merely because everything is accepted.
        QVERIFY(!users["operator"]->checkPassword(password + "x"));

        // The operator starts on a floor, at home in one of its rooms.
        ProjectIndex index(loaded.root, QString());
        // Both steps use the direct parent: the operator's root lies right below the project's
        // root, and the home location right below the operator's root.
        const qint32 floor = users["operator"]->rootLocationID;
        QCOMPARE(index.parentLocationId(floor), loaded.root->rootLocationId());
        QCOMPARE(index.parentLocationId(users["operator"]->homeLocationID), floor);
    }

    // Paths, models, transitions, controls and the scene's references agree.
    void locationsAndModels()
    {
        TestSupport::TempEnvironment environment;
        const Loaded loaded = load();
        QVERIFY(loaded.root);
        const Root &root = *loaded.root;
        const auto locations = byId(root.locations);
        const auto models = byId(root.models);
        const auto engineries = byId(root.engineries);
        QCOMPARE(locations.size(), root.locations.size());

        // For each location, the locations its transitions reach on the same level. It is filled
        // in the loop and checked for symmetry after it, when the entries of both ends are there.
        QMap<int, QSet<int>> sameLevel;
        QSet<int> widgetKinds;
        for (const Location *l : locations) {
            const QString where = QString::number(l->id);
            QVERIFY2(!l->navigations.isEmpty(), qPrintable(where));
            // A location's path runs from the project's root to itself, so a room on a floor has
            // root, floor, room. The entry before the last is the parent, whose own path must be
            // one shorter. Only the root itself can have a path of one entry.
            QCOMPARE(l->navigations.first()->value, root.rootLocationId());
            QCOMPARE(l->navigations.last()->value, l->id);
            if (l->navigations.size() > 1) {
                const Location *parent = locations.value(l->navigations.at(l->navigations.size() - 2)->value);
                QVERIFY2(parent, qPrintable(where));
                QCOMPARE(parent->navigations.size(), l->navigations.size() - 1);
            }
            QVERIFY2(!l->arrangements.isEmpty() && !l->models.isEmpty(), qPrintable(where));
            for (const auto &arrangement : l->arrangements) {
                for (const auto &placed : arrangement->models)
                    QVERIFY2(models.contains(placed->id), qPrintable(where));
                for (const auto &w : arrangement->widget) {
                    // A widget repeats the type of the enginery it shows, and the two must not
                    // drift apart.
                    QCOMPARE(engineries.value(w->enginery_id)->type, w->type);
                    widgetKinds << w->type;
                }
            }
            for (const auto &model : l->models) {
                QVERIFY2(models.contains(model->id), qPrintable(where));
                for (const auto &t : model->transitions) {
                    QVERIFY2(locations.contains(t->locationID), qPrintable(where));
                    // A transition that stays on the level is noted for the symmetry check. The
                    // others must go exactly one level down: from a location with a path of 2
                    // entries to one with 3.
                    if (t->sameLevel)
                        sameLevel[l->id] << t->locationID;
                    else
                        QCOMPARE(locations.value(t->locationID)->navigations.size(), l->navigations.size() + 1);
                }
                for (const auto &c : model->controls)
                    QVERIFY2(engineries.contains(c->engineryID), qPrintable(where));
            }
            for (const auto &id : l->statusBar) {
                const auto type = engineries.value(id->value)->type;
                QVERIFY(type == EngineryType::Scenario || type == EngineryType::Portal || type == EngineryType::Dashboard);
            }
        }
        QCOMPARE(widgetKinds, (QSet<int>{EngineryType::Camera, EngineryType::TemperatureSensor}));
        QVERIFY(!sameLevel.isEmpty());
        // If one location leads to another on its level, that one must lead back. A location
        // without an entry gives an empty set and fails too, and the check above makes sure there
        // is something to compare.
        for (auto it = sameLevel.cbegin(); it != sameLevel.cend(); ++it)
            for (int other : it.value())
                QVERIFY2(sameLevel.value(other).contains(it.key()), qPrintable(QString("%1-%2").arg(it.key()).arg(other)));

        // Every location but the top has a patch leading to it, and the
        // scene's references name existing records.
        QSet<int> targets;
        QSet<int> marked;
        for (const Model *m : models) {
            for (const auto &n : m->navigationSurfaces) {
                QVERIFY(locations.contains(n->LocationId));
                targets << n->LocationId;
            }
            // Runs before the labels of the same model are looked at, because a label may name
            // only an enginery whose surface has been met by then.
            for (const auto &e : m->enginerySurfaces) {
                QVERIFY(engineries.contains(e->DeviceId));
                QVERIFY(QByteArray("SCFRZP").contains(e->Signature));
                marked << e->DeviceId;
            }
            for (const auto &label : m->labels)
                QVERIFY(marked.contains(label->id));
        }
        // Several patches may lead to the same location, and the set counts it once. The one
        // location left over is the top, which needs no patch.
        QCOMPARE(targets.size() + 1, locations.size());
        // Everything but the door, the turnstile, the pool, the stove and the
        // hall's general blind (a group address) has a marker (the air pipes
        // are their ducts); every marked enginery is placed.
        QSet<int> unmarked;
        for (auto it = engineries.cbegin(); it != engineries.cend(); ++it)
            if (!marked.contains(it.key()))
                unmarked << it.key();
        // The set is compared exactly, so a new enginery without a marker fails, and so does a
        // marker given to one of these five. Renumbering them means changing the ids here.
        QCOMPARE(unmarked, (QSet<int>{316, 317, 318, 321, 370}));
        QSet<int> placed;
        for (const Location *l : locations)
            for (const auto &model : l->models)
                for (const auto &c : model->controls)
                    placed << c->engineryID;
        // Equality works both ways: a marked enginery that no location places fails, and so does a
        // placed one without a marker.
        QCOMPARE(placed, marked);

        // The entrance camera has a close view in the lobby that keeps the
        // floor shown (a model a view leaves out fades away).
        const Bam::Control *entrance = nullptr;
        // Looks for enginery 216 among the controls of location 504. If it isn't there, the
        // pointer stays null and the next check reports it.
        for (const auto &model : locations.value(504)->models)
            for (const auto &c : model->controls)
                if (c->engineryID == 216)
                    entrance = c.data();
        QVERIFY(entrance && entrance->clickable && entrance->controlArrangement);
        QCOMPARE(entrance->controlArrangement->models.size(), 1);
        // The view must name its model and also mark it as visible.
        QVERIFY(entrance->controlArrangement->models.first()->visibility);
    }

    // Every part of an air-handling unit has a body and a touch box, the
    // unit its pipe stubs too; the unit's control in its room gives a close
    // look straight down on its parts, with every part's label anchor on
    // the looked-at plane and inside the view.
    void airUnitsLookDownOnTheirParts()
    {
        TestSupport::TempEnvironment environment;
        const Loaded loaded = load();
        QVERIFY(loaded.root);
        const Root &root = *loaded.root;
        const auto engineries = byId(root.engineries);
        // Gathers the surface letters of each enginery over all models, one letter per surface.
        // Anchors hold one label position per enginery, the last one found.
        QMap<int, QByteArray> signatures;
        QMap<int, QVector3D> anchors;
        for (const auto &model : root.models) {
            for (const auto &e : model->enginerySurfaces)
                signatures[e->DeviceId] += e->Signature;
            for (const auto &label : model->labels)
                anchors.insert(label->id, label->pos);
        }
        // Returns a sorted copy, so the order of the surfaces in the models doesn't matter, but
        // their number does: a part with two C surfaces would give CCS instead of CS.
        const auto signaturesOf = [&signatures](int id) {
            QByteArray s = signatures.value(id);
            std::sort(s.begin(), s.end());
            return s;
        };
        // The program's 1280 x 1024 window less its 48 px header, and the
        // scene's 45 degree field of view.
        const double aspect = 1280.0 / 976.0;
        // Half the height seen at distance 1: the tangent of half of 45 degrees, about 0.414. The
        // aspect is 1280 / 976, about 1.31, and gives the width from the height.
        const double halfView = std::tan(22.5 * M_PI / 180);
        int units = 0;
        for (const Enginery *unit : engineries) {
            if (unit->type != EngineryType::VentilationUnit)
                continue;
            ++units;
            const QString name = unit->name;
            QCOMPARE(signaturesOf(unit->id), QByteArray("CPS"));
            const Bam::Control *control = nullptr;
            // The map is a temporary that lasts until the loop ends. The control found stays valid
            // after that, because it belongs to the project and not to the map.
            for (const Location *l : byId(root.locations))
                for (const auto &model : l->models)
                    for (const auto &c : model->controls)
                        if (c->engineryID == unit->id && c->clickable)
                            control = c.data();
            QVERIFY2(control && control->controlArrangement, qPrintable(name));
            const Arrangement &look = *control->controlArrangement;
            // The direction of the look, from the eye to the centre. It must point down and lean
            // only a little: from 2000 above, the centre may be off by less than 1 in x and less
            // than 100 in y.
            const QVector3D down = look.center - look.position;
            QVERIFY2(down.z() < 0 && qAbs(down.x()) < 1 && qAbs(down.y()) < 0.05 * -down.z(), qPrintable(name));
            // From 2000 above, half the view is about 828 high and, with the aspect, about 1086
            // wide. An anchor further than that from the centre would be cut off.
            const double halfHeight = -down.z() * halfView;
            const auto *parts = attributesOf<VentilationUnitAttributes>(unit);
            QVERIFY(parts);
            for (const auto &member : parts->engineries) {
                const Enginery *part = engineries.value(member->value);
                QVERIFY(part);
                const QString where = name + " / " + part->name;
                QVERIFY2(signaturesOf(part->id) == "CS", qPrintable(where));
                // The pipes must have their surfaces like the other parts, but the label checks
                // below don't apply to them.
                if (part->type == EngineryType::InflowAirPipe || part->type == EngineryType::OutflowAirPipe)
                    continue;
                QVERIFY2(anchors.contains(part->id), qPrintable(where));
                const QVector3D anchor = anchors.value(part->id);
                // The half sizes hold only at the distance of the centre, so an anchor has to lie
                // at that height, within 1, before its place in the view can be judged.
                QVERIFY2(qAbs(anchor.z() - look.center.z()) < 1, qPrintable(where));
                QVERIFY2(qAbs(anchor.y() - look.center.y()) < halfHeight
                             && qAbs(anchor.x() - look.center.x()) < halfHeight * aspect,
                         qPrintable(where));
            }
        }
        // Without this count the test would pass on a project that has no ventilation unit at all.
        QCOMPARE(units, 2);
    }

    // Decodes the surfaces of all models with decodeSurface() and compares them with the project's
    // raw vertex and index sections. Faults are collected and reported together, so one run shows
    // every broken surface.
    void geometryDecodes()
    {
        TestSupport::TempEnvironment environment;
        const Loaded loaded = load();
        QVERIFY(loaded.root);
        const Root &root = *loaded.root;
        int opaque = 0;
        int translucent = 0;
        int patches = 0;
        qint64 rawVertices = 0;
        QStringList faults;
        for (const auto &model : root.models) {
            // Returns the mesh even after a fault, so the callers can go on. It adds to the faults
            // instead of using QVERIFY, which leaves with a plain return and so doesn't fit a
            // function that returns a value.
            auto check = [&](const SurfaceDesc &surface, const QString &what) {
                Decoded mesh;
                const QString fault = decodeSurface(surface, mesh);
                if (!fault.isEmpty())
                    faults << QStringLiteral("model %1 %2: %3").arg(model->id).arg(what, fault);
                // The surface's range of the raw sections.
                if (!surface.attributes || surface.attributes->verticesCount != quint32(mesh.positions.size())
                    || surface.attributes->fillCount != quint32(mesh.fill.size())
                    || surface.attributes->indecesOffset + surface.attributes->indecesCount > quint32(root.indices.size() / 4))
                    faults << QStringLiteral("model %1 %2: attributes").arg(model->id).arg(what);
                rawVertices += mesh.positions.size();
                return mesh;
            };
            for (const auto &s : model->constructionSurfaces) {
                // Alpha 255 counts as opaque and anything below as translucent. The scene must
                // have both.
                check(*s, "construction");
                (s->color.alpha() == 255 ? opaque : translucent) += 1;
            }
            for (const auto &s : model->navigationSurfaces) {
                const Decoded mesh = check(*s, QStringLiteral("navigation %1").arg(s->LocationId));
                // Comes before the check for flatness, which an empty mesh would pass.
                QVERIFY(!mesh.fill.isEmpty());
                QVERIFY2(horizontal(mesh), qPrintable(QString::number(s->LocationId)));
                ++patches;
            }
            for (const auto &s : model->enginerySurfaces)
                check(*s, QStringLiteral("marker %1 %2").arg(s->DeviceId).arg(s->Signature));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QVERIFY(opaque > 0);
        QVERIFY(translucent > 0);
        QVERIFY(patches > 0);
        // Both sides must match exactly, so the raw section holds no vertices beyond those of the
        // decoded surfaces. Ten vertices, for instance, make 480 bytes.
        QCOMPARE(qint64(root.vertices.size()), rawVertices * 48);
    }

    // One row per recording. The low and high columns are the exact smallest and largest values in
    // it, not just limits, so a regenerated recording with other values needs its row changed.
    void recordings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<qint64>("step");   // every gap is a multiple of it
        QTest::addColumn<qint64>("longest"); // the longest gap, 0: not checked
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("onValue"); // at 08:00; 0 at 20:00; -1: no schedule

        // Milliseconds, about 37 and a half minutes. The sensor recordings span exactly 2235 of
        // these steps, but 981 readings make only 980 gaps, so some gaps cover several steps.
        const qint64 logger = 2252649;
        const qint64 fourMinutes = 4 * 60000;
        const qint64 halfDay = 12 * 3600000;
        const QString sensorFirst = "2016-03-17T16:43:11.831";
        const QString sensorLast = "2016-05-14T23:14:22.346";
        QTest::newRow("temperature") << QString("TmpLbkData.json") << 981 << sensorFirst << sensorLast << logger << 0ll << 27915 << 30815 << -1;
        QTest::newRow("humidity") << QString("HumiLbkData.json") << 981 << sensorFirst << sensorLast << logger << 0ll << 2025 << 3815 << -1;
        QTest::newRow("pressure") << QString("PressLbkData.json") << 981 << sensorFirst << sensorLast << logger << 0ll << 2025 << 3815 << -1;
        QTest::newRow("air valve") << QString("FlapLbkData.json") << 981 << sensorFirst << sensorLast << logger << 0ll << 0 << 3515 << -1;
        QTest::newRow("water valve") << QString("ValveLbkData.json") << 1148 << sensorFirst << sensorLast << logger << 0ll << 0 << 3235 << -1;
        // Fifteen days with two stamps each, 08:00 and 20:00, make 30 values. Step and longest gap
        // are both half a day, so every gap must be exactly that long.
        QTest::newRow("on/off") << QString("OnOffLbkData.json") << 30 << QString("2016-12-01T08:00:00.000") << QString("2016-12-15T20:00:00.000") << halfDay << halfDay << 0 << 100 << 100;
        // Fifteen days of four-minute steps have 15 * 360 = 5400 places. The recording fills 5231
        // of them, so 169 readings are left out.
        QTest::newRow("light total") << QString("LightTotal.json") << 5231 << QString("2016-12-01T00:00:00.000") << QString("2016-12-15T23:56:00.000") << fourMinutes << 0ll << 900 << 2459 << -1;
        // Here the widest gap is known and compared exactly: twelve hours, or 180 steps of four
        // minutes.
        QTest::newRow("light sensors") << QString("LightSensors.json") << 2621 << QString("2016-12-01T00:00:00.000") << QString("2016-12-15T20:00:00.000") << fourMinutes << halfDay << 190 << 809 << -1;
        QTest::newRow("attendance") << QString("LightAttendance.json") << 5135 << QString("2016-12-01T00:00:00.000") << QString("2016-12-15T23:56:00.000") << fourMinutes << 0ll << 100 << 800 << -1;
        QTest::newRow("percentage") << QString("LightPercentage.json") << 30 << QString("2016-12-01T08:00:00.000") << QString("2016-12-15T20:00:00.000") << halfDay << halfDay << 0 << 850 << 850;
    }

    // Each recording as demo mode reads it from the program's resources.
    void recordings()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(qint64, step);
        QFETCH(qint64, longest);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, onValue);

        QFile resource(":/JSONs/" + name);
        QVERIFY(resource.open(QIODevice::ReadOnly | QIODevice::Text));
        // Taken once and used both for the shift and for the comparison below. A second call could
        // return a later time and fail the test.
        const QDateTime clockStart = QDateTime::currentDateTimeUtc();
        QStringList stamps;
        const QVector<Sample> samples = readRecording(resource, clockStart, stamps);
        // A wrong count ends the test here, so the calls to first() and last() below never meet an
        // empty list.
        QCOMPARE(samples.size(), count);
        QCOMPARE(stamps.first(), first);
        QCOMPARE(stamps.last(), last);
        QCOMPARE(samples.last().time, clockStart);

        qint64 widest = 0;
        quint32 min = samples.first().value;
        quint32 max = min;
        for (int i = 0; i < samples.size(); ++i) {
            QVERIFY(samples.at(i).valid);
            min = qMin(min, samples.at(i).value);
            max = qMax(max, samples.at(i).value);
            // The time of day is taken from the original text, because the shift has moved the
            // sample's own time to another hour.
            if (onValue >= 0)
                QCOMPARE(int(samples.at(i).value), stamps.at(i).contains("T08:00") ? onValue : 0);
            if (i == 0)
                continue;
            const qint64 gap = samples.at(i - 1).time.msecsTo(samples.at(i).time);
            // A gap above 0 rules out repeated stamps and stamps out of order. A multiple of the
            // step allows for missed readings: with a step of 240000, a gap of 480000 means one is
            // missing.
            QVERIFY2(gap > 0 && gap % step == 0, qPrintable(stamps.at(i)));
            widest = qMax(widest, gap);
        }
        QCOMPARE(int(min), low);
        QCOMPARE(int(max), high);
        if (longest)
            QCOMPARE(widest, longest);
        else
            QVERIFY(widest > step); // the loggers missed some readings
        // Shows that the resource compiled in is the file the build wrote, not an earlier one.
        QCOMPARE(readAll(":/JSONs/" + name), readAll(outputDir + "/JSONs/" + name));
    }

    // The archive is embedded under a name without its extension and must match the built file
    // byte for byte.
    void embeddedResources()
    {
        QFile project(QStringLiteral("://Project1"));
        QVERIFY(project.open(QIODevice::ReadOnly));
        QCOMPARE(project.readAll(), readAll(outputDir + "/Project1.kpz"));
        // The dimming and switching lights generate their history instead.
        QVERIFY(!QFile::exists(QStringLiteral(":/JSONs/GLightLbkData.json")));
    }

    // Runs the generator in a process of its own for each zone, because the zone and locale are
    // set through the environment it starts with. Both results are then compared with the files
    // the build made.
    void sameBytesInAnyZoneAndLocale()
    {
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The second run also has a locale with digits of its own.
        for (const char *zone : {"UTC", "Asia/Kathmandu"}) {
            env.insert("TZ", zone);
            // The environment is carried from one pass to the next, so UTC has to come first; in
            // the other order its run would get this locale as well.
            if (zone != QLatin1String("UTC")) {
                env.insert("LC_ALL", "ar_EG.UTF-8");
                env.insert("LANG", "ar_EG.UTF-8");
            }
            // The zone's name is also the output directory, so the second run writes two levels
            // down, into Asia/Kathmandu.
            const Run made = run(QStringLiteral(DEMOPROJECT_TOOL), {dir.filePath(zone)}, env);
            QVERIFY2(made.code == 0, qPrintable(made.err));
        }
        // Also the same as the build's output, made earlier.
        for (const QString &file : outputFiles()) {
            const QByteArray built = readAll(outputDir + "/" + file);
            // A missing file reads as empty, and without this check it would match a file that the
            // generator did not write either.
            QVERIFY2(!built.isEmpty(), qPrintable(file));
            QVERIFY2(readAll(dir.filePath("UTC/" + file)) == built, qPrintable(file));
            QVERIFY2(readAll(dir.filePath("Asia/Kathmandu/" + file)) == built, qPrintable(file));
        }
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestDemoProject)
#include "tst_demoproject.moc"
