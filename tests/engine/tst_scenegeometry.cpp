// The scene's geometry without a GL context: meshes decoded from archive
// records, navigation meshes, the built-in markers, the triangle tree against
// a brute-force search, the picking helpers and the matrix stack.
#include "engine/mnemo/geometry.h"
#include "engine/mnemo/matrixstack.h"
#include "engine/mnemo/mnemosurface.h"
#include "engine/mnemo/sgrecords.h"
#include "engine/mnemo/triangletree.h"
#include "scenetesting.h"
#include "support/messagecapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace SceneTesting;
using TestSupport::MessageCapture;

using SubsurfaceList = QVector<QSharedDataPointer<Bam::Subsurface>>;
// The subsurface rows carry these lists through QTest data columns, and a column's type has to be
// known to Qt's metatype system before addColumn and QFETCH can store and fetch it.
Q_DECLARE_METATYPE(SubsurfaceList)
Q_DECLARE_METATYPE(QVector<quint32>)

namespace {

// Each corner is a position followed by a normal. The three normals differ, so an exchanged corner
// or a normal read from the wrong place shows up in vertexValues.
const QVector<Corner> s_triangle{{{0, 0, 0}, {0, 0, 1}}, {{2, 0, 0}, {0, 1, 0}}, {{0, 4, 1.5}, {1, 0, 0}}};

// Base64 of bytes with a line break after every four characters and the padding kept.
QString wrapped(const QByteArray &bytes)
{
    // toBase64 pads by default, so the length is a multiple of four and the loop below ends on a
    // whole group.
    const QString text = QString::fromLatin1(bytes.toBase64());
    QString out;
    for (int i = 0; i < text.size(); i += 4)
        out += text.mid(i, 4) + QStringLiteral("\r\n");
    return out;
}

// A wall in the plane x = at, spanning y and z from -10 to 10: two triangles.
QVector<TriangleTree::Triangle> wall(float at)
{
    // The corners run around the quad, and both triangles wind the same way, facing +x. They share
    // the diagonal from a to c, where y = z; treeCrossings aims segments at exactly that edge.
    const QVector4D a(at, -10, -10, 1), b(at, 10, -10, 1), c(at, 10, 10, 1), d(at, -10, 10, 1);
    return {{a, b, c}, {a, c, d}};
}

// Each triangle counts for itself, so a segment through an edge shared by two triangles counts
// twice here but once in TriangleTree::crossings. The two numbers can be compared only for
// triangles that share no edges, as in treeMatchesBruteForce.
int bruteForceCount(const std::vector<TriangleTree::Triangle> &triangles, const Segment &segment)
{
    int count = 0;
    for (const auto &t : triangles)
        count += segmentHitsTriangle(segment.origin, segment.direction, t.a.toVector3D(), t.b.toVector3D(), t.c.toVector3D());
    return count;
}

// A small triangle at x along the x axis, lying in the plane y = 0.
TriangleTree::Triangle smallTriangleAt(float x)
{
    // Both legs are 0.5 long, so a row of these at whole x leaves gaps: the triangle at 100 ends
    // at x = 100.5 and the next begins at 101. A segment along y hits at (x + 0.1, z = 0.1), since
    // 0.1 + 0.1 < 0.5, and misses at x + 0.7.
    return {QVector4D(x, 0, 0, 1), QVector4D(x + 0.5f, 0, 0, 1), QVector4D(x, 0, 0.5f, 1)};
}

} // namespace

// QTest runs the private slots as tests in the order of their declaration, and calls a slot ending
// in _data first to fill the rows for the slot of the same name. The class has no members, so
// every test builds its own objects and can be run alone.
class TestSceneGeometry : public QObject
{
    Q_OBJECT

private slots:
    void decodeBase64_data();
    void decodeBase64();
    void subsurfaces_data();
    void subsurfaces();
    void vertexValues();
    void surfaceKinds();
    void identicalSurfacesShareLists();
    void navigationHorizontal_data();
    void navigationHorizontal();
    void centroidPerUse();
    void markerMeshes();
    void surfaceRecords();

    void treeWithoutNodes();
    void treeSegments_data();
    void treeSegments();
    void treeCrossings_data();
    void treeCrossings();
    void treeSplits();
    void treeIdenticalTriangles_data();
    void treeIdenticalTriangles();
    void treeMatchesBruteForce();

    void pointInTriangle_data();
    void pointInTriangle();
    void segmentTriangle_data();
    void segmentTriangle();
    void unprojectInvertsProject();
    void matrixStack();
};

// The decoder is lenient: it skips what is not base64 and keeps collecting bits, where a strict
// one would stop or fail. The rows fix what happens to the bits around the skipped characters.
void TestSceneGeometry::decodeBase64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("whole groups") << "QUJD" << QByteArray("ABC");
    QTest::newRow("padding") << "QUI=" << QByteArray("AB");
    // Three characters hold 18 bits: two whole bytes, and two bits that are dropped.
    QTest::newRow("padding left out") << "QUI" << QByteArray("AB");
    QTest::newRow("line breaks and spaces") << "Q\r\nU JD\n" << QByteArray("ABC");
    // The equals sign is skipped like a foreign character and does not end the text, so J and D
    // still complete the third byte.
    QTest::newRow("padding inside") << "QU=JD" << QByteArray("ABC");
    QTest::newRow("foreign characters") << QString::fromUtf8("QUé€JD") << QByteArray("ABC");
    // Five characters hold 30 bits. Three bytes take 24 of them, and the remaining six make no
    // byte.
    QTest::newRow("bits of no whole byte dropped") << "QUJDR" << QByteArray("ABC");
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end. The text also covers the two alphabet characters that are neither letters nor
    // digits.
    QTest::newRow("all bytes") << "AP+A/w==" << QByteArray("\x00\xff\x80\xff", 4);
}

void TestSceneGeometry::decodeBase64()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // The qualification is needed: inside the class the bare name finds the test slot, not the
    // engine's function.
    QCOMPARE(Engine::decodeBase64(text), bytes);
}

// The first fillCount indices of a subsurface are triangles and the rest are edge lines. In the
// first row both pieces have three vertices, so the second piece's indices move up by 3: its
// triangle 2, 1, 0 becomes 5, 4, 3 and its edge 1, 2 becomes 4, 5.
void TestSceneGeometry::subsurfaces_data()
{
    QTest::addColumn<SubsurfaceList>("pieces");
    QTest::addColumn<int>("vertexCount");
    QTest::addColumn<QVector<quint32>>("fill");
    QTest::addColumn<QVector<quint32>>("edges");

    QTest::newRow("second subsurface shifted")
        << SubsurfaceList{subsurface(s_triangle, {0, 1, 2, 0, 1}, 3), subsurface(s_triangle, {2, 1, 0, 1, 2}, 3)} << 6
        << QVector<quint32>{0, 1, 2, 5, 4, 3} << QVector<quint32>{0, 1, 4, 5};
    QTest::newRow("fill count 0: edges only")
        << SubsurfaceList{subsurface(s_triangle, {0, 1, 1, 2}, 0)} << 3 << QVector<quint32>{} << QVector<quint32>{0, 1, 1, 2};
    QTest::newRow("fill count = index count: triangles only")
        << SubsurfaceList{subsurface(s_triangle, {0, 1, 2}, 3)} << 3 << QVector<quint32>{0, 1, 2} << QVector<quint32>{};
    QTest::newRow("empty entry skipped")
        << SubsurfaceList{QSharedDataPointer<Bam::Subsurface>(), subsurface(s_triangle, {0, 1, 2}, 3)} << 3
        << QVector<quint32>{0, 1, 2} << QVector<quint32>{};
    // A bad index drops its own subsurface only; the next one is offset by
    // the vertices actually taken.
    QTest::newRow("dropped subsurface")
        << SubsurfaceList{subsurface(s_triangle, {0, 1, 3}, 3), subsurface(s_triangle, {0, 1, 2}, 3)} << 3
        << QVector<quint32>{0, 1, 2} << QVector<quint32>{};

    // Read from archive text: base64 with line breaks and padding, the indices
    // also with a character outside ASCII (kept apart from ASCII text by Qt's
    // parser; skipped like every character that is not base64).
    const QString indexText = wrapped(indexBytes({0, 1, 2, 2, 0}));
    // Without padding in the text the row would no longer test what its name says, so a change of
    // the indices that loses it fails here.
    QVERIFY(indexText.contains(QLatin1Char('=')));
    // Each wrapped group takes six characters with its line break, so position 8 lies two
    // characters into the second group. The foreign character therefore splits a group and does
    // not merely stand between two.
    const QJsonObject text{{"vertices", wrapped(vertexBytes(s_triangle))},
                           {"indices", indexText.left(8) + QChar(0x00e9) + indexText.mid(8)},
                           {"fillCount", 3}};
    // Written out and read back, so the strings handed to create are those the JSON parser makes.
    const QJsonObject parsed = QJsonDocument::fromJson(QJsonDocument(text).toJson()).object();
    QTest::newRow("line breaks and padding")
        << SubsurfaceList{QSharedDataPointer<Bam::Subsurface>(Bam::Subsurface::create(parsed))} << 3
        << QVector<quint32>{0, 1, 2} << QVector<quint32>{2, 0};
}

void TestSceneGeometry::subsurfaces()
{
    QFETCH(SubsurfaceList, pieces);
    QFETCH(int, vertexCount);
    QFETCH(QVector<quint32>, fill);
    QFETCH(QVector<quint32>, edges);
    Bam::ConstructionSurface record;
    for (const auto &piece : pieces)
        record.subsurfaces.append(piece);
    // An alpha just below opaque shows that the colour reaches fill unchanged, alpha included.
    record.color = QColor(10, 20, 30, 254);
    MessageCapture capture;
    const MnemoSurface surface = MnemoSurface::fromConstruction(record);
    QCOMPARE(surface.vertices.size(), vertexCount);
    QCOMPARE(surface.fillIndices, fill);
    QCOMPARE(surface.edgeIndices, edges);
    QCOMPARE(surface.hasEdges(), !edges.isEmpty());
    QCOMPARE(surface.fill, record.color);
    QVERIFY(surface.depthWrite);
    // A construction surface gets the key -1, while an enginery surface takes its key from its
    // Signature (see surfaceKinds).
    QCOMPARE(surface.key, -1);
}

void TestSceneGeometry::vertexValues()
{
    Bam::ConstructionSurface record;
    record.subsurfaces.append(subsurface(s_triangle, {0, 1, 2}, 3));
    const MnemoSurface surface = MnemoSurface::fromConstruction(record);
    for (int v = 0; v < 3; ++v) {
        const Vertex &got = surface.vertices.at(v);
        QCOMPARE(got.position(), s_triangle.at(v).position);
        QCOMPARE(QVector3D(got.nx, got.ny, got.nz), s_triangle.at(v).normal);
        QCOMPARE(got.w, 1.0f);
    }
}

// Enginery surfaces differ from construction surfaces in three ways: the key comes from the
// Signature, depth is not written, and the fill colour is left invalid.
void TestSceneGeometry::surfaceKinds()
{
    Bam::EnginerySurface part;
    part.subsurfaces.append(subsurface(s_triangle, {0, 1, 2}, 3));
    part.Signature = 'S';
    MnemoSurface marker = MnemoSurface::fromEnginery(part);
    QCOMPARE(marker.key, qint32('S'));
    QVERIFY(!marker.depthWrite);
    QVERIFY(!marker.fill.isValid());
    part.Signature = char(0xc9); // a signed 8-bit character, widened with its sign
    // 0xc9 is 201, which as a signed 8-bit value is 201 - 256 = -55. Widened without the sign it
    // would give the key 201.
    QCOMPARE(MnemoSurface::fromEnginery(part).key, -55);

    QString printed;
    QDebug(&printed) << marker;
    // QString::number takes the character as an integer, so the expected text is "83", the key in
    // decimal, and not the letter S.
    QCOMPARE(printed.trimmed(), QString::number('S'));
}

// Equal constData pointers mean that two surfaces hold one shared list; comparing the contents
// could not tell sharing from equal copies. The surfaces compared are alive at the same time, so a
// freed buffer whose address is used again cannot pass for a shared one.
void TestSceneGeometry::identicalSurfacesShareLists()
{
    Bam::EnginerySurface part;
    part.subsurfaces.append(subsurface(s_triangle, {0, 1, 2}, 3));
    Bam::EnginerySurface other = part;
    // The same vertices in another index order: the surface must not be taken for a duplicate of
    // part.
    other.subsurfaces = {subsurface(s_triangle, {0, 2, 1}, 3)};
    Bam::ConstructionSurface wall;
    // The same geometry in a record of the other kind, to show that sharing goes by the lists and
    // not by the type of the record.
    wall.subsurfaces = part.subsurfaces;

    // Outside a build every surface has lists of its own.
    QVERIFY(MnemoSurface::fromEnginery(part).vertices.constData()
            != MnemoSurface::fromEnginery(part).vertices.constData());

    MnemoSurface first, second, different, construction;
    {
        const MnemoSurface::SharingScope scope;
        first = MnemoSurface::fromEnginery(part);
        {
            // The inner scope joins the pool that is already open, and its end must not empty it:
            // construction is made after this scope has closed and still shares its vertices with
            // first.
            const MnemoSurface::SharingScope overlapping;
            second = MnemoSurface::fromEnginery(part);
        }
        different = MnemoSurface::fromEnginery(other);
        construction = MnemoSurface::fromConstruction(wall);
    }
    QCOMPARE(second.vertices.constData(), first.vertices.constData());
    QCOMPARE(second.fillIndices.constData(), first.fillIndices.constData());
    QCOMPARE(construction.vertices.constData(), first.vertices.constData());
    QVERIFY(construction.depthWrite && !second.depthWrite); // the style stays each surface's own
    QVERIFY(different.fillIndices.constData() != first.fillIndices.constData());
    QCOMPARE(different.fillIndices, (QVector<quint32>{0, 2, 1}));
    // The pool is gone with the last scope; what was shared stays intact.
    QCOMPARE(second.fillIndices, (QVector<quint32>{0, 1, 2}));
    QCOMPARE(second.vertices.at(2).position(), s_triangle.at(2).position);
    // A surface made after the outermost scope gets new lists, although first still holds equal
    // ones.
    QVERIFY(MnemoSurface::fromEnginery(part).vertices.constData() != first.vertices.constData());
}

// One height for each vertex, three to a triangle. A triangle whose heights differ by 1.0 still
// counts as horizontal, one with a difference of 1.2 does not, and a single steep triangle is
// enough to make the whole surface not horizontal.
void TestSceneGeometry::navigationHorizontal_data()
{
    QTest::addColumn<QVector<float>>("heights");
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("0, 0.5, 1.2") << QVector<float>{0, 0.5f, 1.2f} << false;
    QTest::newRow("0, 0.5, 1.0") << QVector<float>{0, 0.5f, 1.0f} << true;
    QTest::newRow("second triangle steep") << QVector<float>{0, 0, 0, 5, 0, 0} << false;
    // With no triangle to contradict it, an empty surface counts as horizontal.
    QTest::newRow("no triangles") << QVector<float>{} << true;
}

void TestSceneGeometry::navigationHorizontal()
{
    QFETCH(QVector<float>, heights);
    QFETCH(bool, horizontal);
    QVector<Corner> corners;
    QVector<quint16> indices;
    for (int i = 0; i < heights.size(); ++i) {
        // The integer division gives the three corners of a triangle the same y, so seen from
        // above they lie on one line. With heights 0, 0.5, 1.0 they are in line in space too, and
        // the triangle has no normal to judge by.
        corners.append({QVector3D(i % 3, i / 3, heights.at(i)), QVector3D(0, 0, 1)});
        indices.append(quint16(i));
    }
    Bam::NavigationSurface record;
    record.LocationId = 42;
    // The fill count covers every index, so the record has triangles and no edge lines.
    record.subsurfaces.append(subsurface(corners, indices, quint32(indices.size())));
    MnemoNavSurface surface(record);
    QCOMPARE(surface.isHorizontal(), horizontal);
    QCOMPARE(surface.locationId(), 42);
    QVERIFY(!surface.isActive());
    surface.setActive(true);
    QVERIFY(surface.isActive());
}

void TestSceneGeometry::centroidPerUse()
{
    // Vertex 3 is used twice and the others once: the mean of the uses, not of the vertices.
    const MnemoSurface surface = mesh({{0, 0, 0}, {6, 0, 0}, {0, 6, 0}, {6, 6, 6}}, {0, 1, 3, 2, 3, 3});
    // The six uses add up to (24, 24, 18), which divided by 6 gives (4, 4, 3).
    QCOMPARE(surface.centroid(), QVector3D(4, 4, 3)); // the vertices' own mean is (3, 3, 1.5)
    // Without indices there are no uses to average; the result is the zero vector, not the unused
    // vertex and not a division by zero.
    QCOMPARE(mesh({{1, 2, 3}}, {}).centroid(), QVector3D());
}

void TestSceneGeometry::markerMeshes()
{
    const QVector<MnemoSurface> &meshes = builtinMarkerMeshes();
    QCOMPARE(meshes.size(), 3);
    // The same address on a second call: the meshes are returned by reference to one lasting list,
    // so callers may keep pointers into it.
    QCOMPARE(&builtinMarkerMeshes(), &meshes);
    for (const MnemoSurface &marker : meshes) {
        QCOMPARE(marker.fill, QColor(Qt::transparent));
        QCOMPARE(marker.edge, QColor(Qt::transparent));
        QVERIFY(marker.depthWrite && marker.drawFlag && marker.lit);
        QVERIFY(!marker.hasEdges());
        QCOMPARE(marker.fillIndices.size() % 3, 0);
        // The box starts inside out, so the first vertex sets both of its ends.
        QVector3D low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
        for (const Vertex &v : marker.vertices) {
            QVERIFY(qAbs(QVector3D(v.nx, v.ny, v.nz).length() - 1.0f) < 1e-4f);
            low = QVector3D(qMin(low.x(), v.x), qMin(low.y(), v.y), qMin(low.z(), v.z));
            high = QVector3D(qMax(high.x(), v.x), qMax(high.y(), v.y), qMax(high.z(), v.z));
        }
        for (const quint32 index : marker.fillIndices)
            QVERIFY(index < quint32(marker.vertices.size()));
        // The markers are thin upright plates: 3.3 deep in y, with their height along z.
        QVERIFY(qAbs(high.y() - low.y() - 3.3f) < 0.01f);
        QVERIFY(low.z() >= 11 && low.z() <= 13 && high.z() >= 105 && high.z() <= 111);
        const float width = high.x() - low.x();
        QVERIFY2(width >= 34 && width <= 74.5f, qPrintable(QString::number(width)));
        // The sum of the two ends is twice the centre, so the marker is centred on x = 0 to within
        // 0.5.
        QVERIFY(qAbs(high.x() + low.x()) < 1);
    }
}

// A draw record takes a mesh's style but not its depth prepass; a copy of a
// record is reported and starts from the defaults; a recoloured mesh gives
// the record its style (depth prepass included) but not its tap flag.
void TestSceneGeometry::surfaceRecords()
{
    MnemoSurface part = mesh({{0, 0, 0}}, {}, Qt::red);
    part.edge = Qt::blue;
    // These flags, like the line width, are set to the opposite of a new record's defaults where
    // they can be, so the checks below can tell a value taken over from one left alone.
    part.depthWrite = false;
    part.depthPrepass = true;
    part.drawFlag = true;
    part.lit = false;
    part.lineWidth = 5;
    part.lineWidthFactor = 2;
    SG::Surface record(part);
    QCOMPARE(record.fill, QColor(Qt::red));
    QCOMPARE(record.edge, QColor(Qt::blue));
    QVERIFY(!record.depthWrite && !record.depthPrepass && record.drawFlag && !record.lit);
    QCOMPARE(record.lineWidth, 5.0f);
    QCOMPARE(record.lineWidthFactor, 2.0f);

    // The capture has to exist before the copy is made, because the message comes from the copy
    // constructor itself.
    MessageCapture capture;
    const SG::Surface copy(record);
    QCOMPARE(capture.texts(QtCriticalMsg), QStringList{"SG::Surface copy constructor"});
    // The original has a valid fill, no depth write, a set drawFlag and no lighting, so each of
    // these checks would fail if the copy had taken anything over.
    QVERIFY(!copy.fill.isValid() && copy.depthWrite && !copy.drawFlag && copy.lit);
    QCOMPARE(copy.lineWidth, 3.0f);

    // A recoloured mesh gives the record its style, depthPrepass included,
    // and keeps the record's drawFlag.
    MnemoSurface styled;
    styled.fill = Qt::green;
    styled.edge = Qt::yellow;
    styled.depthWrite = true;
    styled.depthPrepass = true;
    // Opposite to the record's value, so the check of record.drawFlag below proves that copyStyle
    // leaves that flag alone.
    styled.drawFlag = false;
    styled.lit = true;
    styled.lineWidth = 7;
    styled.lineWidthFactor = 0.5f;
    styled.copyStyle(record);
    QCOMPARE(record.fill, QColor(Qt::green));
    QCOMPARE(record.edge, QColor(Qt::yellow));
    QVERIFY(record.depthPrepass && record.drawFlag && record.lit && record.depthWrite);
    QCOMPARE(record.lineWidth, 7.0f);
    QCOMPARE(record.lineWidthFactor, 0.5f);
}

void TestSceneGeometry::treeWithoutNodes()
{
    // A segment is its origin and the full offset to its end, not a unit direction. This one runs
    // from x = -5 to x = 5 and crosses the wall at x = 0.
    const Segment through{QVector3D(-5, 0, 0), QVector3D(10, 0, 0)};
    // Alpha 254 is enough to make the mesh translucent, and build takes no triangles from it,
    // although its nine indices would give three.
    const MnemoSurface translucent = mesh({{0, -10, -10}, {0, 10, -10}, {0, 10, 10}, {0, -10, 10}},
                                          {0, 1, 2, 0, 2, 3, 0, 1, 2}, QColor(255, 255, 255, 254));
    const MnemoSurface twoOpaque = mesh({{0, -10, -10}, {0, 10, -10}, {0, 10, 10}, {0, -10, 10}}, {0, 1, 2, 0, 2, 3, 0});

    TriangleTree tree;
    tree.build(QVector<const MnemoSurface *>{&translucent});
    QVERIFY(!tree.root());
    QVERIFY(tree.triangles().empty());
    QVERIFY(!tree.hitsSegment(through));

    // Two whole triangles (the stray index makes none) stay listed, without nodes.
    tree.build(QVector<const MnemoSurface *>{&twoOpaque, &translucent});
    QVERIFY(!tree.root());
    QCOMPARE(tree.triangles().size(), size_t(2));
    // The segment does pass through the listed wall, but without nodes there is nothing to search,
    // and the answer is no.
    QVERIFY(!tree.hitsSegment(through));

    tree.build(QVector<const MnemoSurface *>{});
    QVERIFY(!tree.root());
}

void TestSceneGeometry::treeSegments_data()
{
    QTest::addColumn<QVector3D>("origin");
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<bool>("hit");
    QTest::newRow("through the wall") << QVector3D(-5, 1, 2) << QVector3D(10, 0, 0) << true;
    // Halfway along, this segment is at (0, 0, 1.5), well inside the wall.
    QTest::newRow("slanted through") << QVector3D(-5, -8, 0) << QVector3D(10, 16, 3) << true;
    QTest::newRow("ending on the wall") << QVector3D(-5, 0, 0) << QVector3D(5, 0, 0) << true;
    QTest::newRow("ending just before") << QVector3D(-5, 0, 0) << QVector3D(4.99f, 0, 0) << false;
    QTest::newRow("starting just after") << QVector3D(0.01f, 0, 0) << QVector3D(5, 0, 0) << false;
    QTest::newRow("parallel to the wall") << QVector3D(-1, -20, 0) << QVector3D(0, 40, 0) << false;
    QTest::newRow("in the wall's plane") << QVector3D(0, -20, 0) << QVector3D(0, 40, 0) << false;
    QTest::newRow("passing beside") << QVector3D(-5, 11, 0) << QVector3D(10, 0, 0) << false;
    QTest::newRow("zero direction") << QVector3D(0, 0, 0) << QVector3D(0, 0, 0) << false;
}

void TestSceneGeometry::treeSegments()
{
    QFETCH(QVector3D, origin);
    QFETCH(QVector3D, direction);
    QFETCH(bool, hit);
    // One wall at x = 0 and, further away, one at x = 100 so the tree has a box to cross.
    std::vector<TriangleTree::Triangle> triangles;
    for (const auto &t : wall(0) + wall(100))
        triangles.push_back(t);
    TriangleTree tree;
    tree.build(triangles);
    // A tree without nodes answers no to everything, so without this check the rows that expect a
    // miss would pass for the wrong reason.
    QVERIFY(tree.root());
    QCOMPARE(tree.hitsSegment({origin, direction}), hit);
}

// In the rows with length 2 the segment ends at x = 1 and meets only what stands at x = 0; with
// length 10 it ends at x = 9 and also passes the wall at 5. A y equal to z aims at the diagonal
// where both halves of a quad are hit.
void TestSceneGeometry::treeCrossings_data()
{
    QTest::addColumn<bool>("backToBack"); // the second wall on the first, facing the other way
    QTest::addColumn<QVector3D>("origin");
    QTest::addColumn<float>("length"); // along x
    QTest::addColumn<int>("faces");
    // The walls stand at x = 0 and 5, their quads halved along y = z.
    QTest::newRow("one wall") << false << QVector3D(-1, 3, -2) << 2.0f << 1;
    QTest::newRow("one wall, through its halves' edge") << false << QVector3D(-1, 2, 2) << 2.0f << 1;
    QTest::newRow("two walls") << false << QVector3D(-1, -3, 4) << 10.0f << 2;
    QTest::newRow("two walls, through their halves' edges") << false << QVector3D(-1, 1, 1) << 10.0f << 2;
    QTest::newRow("walls back to back") << true << QVector3D(-1, 3, -2) << 2.0f << 2;
    // Four triangles are met at one point, but they belong to two faces, and the count is 2.
    QTest::newRow("walls back to back, through their halves' edges") << true << QVector3D(-1, 2, 2) << 2.0f << 2;
    QTest::newRow("beside them") << false << QVector3D(-1, 11, 0) << 10.0f << 0;
}

// The faces a segment passes through: a face split into triangles counts
// once where the segment meets it on an edge, two faces on one plane
// (the sides of two solids that touch) count twice.
void TestSceneGeometry::treeCrossings()
{
    QFETCH(bool, backToBack);
    QFETCH(QVector3D, origin);
    QFETCH(float, length);
    QFETCH(int, faces);
    std::vector<TriangleTree::Triangle> triangles;
    for (const auto &t : wall(0))
        triangles.push_back(t);
    // Exchanging b and c reverses the winding, so the second wall faces -x. The facing is what
    // sets it apart from the first, since both lie in the same plane and cover the same area.
    for (const auto &t : wall(backToBack ? 0 : 5))
        triangles.push_back(backToBack ? TriangleTree::Triangle{t.a, t.c, t.b} : t);
    TriangleTree tree;
    tree.build(triangles);
    QVERIFY(tree.root());
    QCOMPARE(tree.crossings({origin, QVector3D(length, 0, 0)}), faces);
}

// A node with 500 triangles stays a leaf, and one more makes it split at the middle of its box
// along x, the long side of this row.
void TestSceneGeometry::treeSplits()
{
    std::vector<TriangleTree::Triangle> row;
    for (int i = 0; i < 500; ++i)
        row.push_back(smallTriangleAt(float(i)));
    TriangleTree tree;
    tree.build(row);
    QVERIFY(tree.root());
    QCOMPARE(tree.root()->count, 500);
    QVERIFY(!tree.root()->left && !tree.root()->right);

    row.push_back(smallTriangleAt(500));
    tree.build(row);
    const TriangleTree::Node *root = tree.root();
    QVERIFY(root && root->left && root->right);
    const float split = root->box.min.x() + (root->box.max.x() - root->box.min.x()) / 2;
    QCOMPARE(root->left->box.max.x(), split);
    QCOMPARE(root->right->box.min.x(), split);
    QCOMPARE(root->left->box.max.y(), root->box.max.y());
    // The row spans x from 0 to 500.5, so its middle is 250.25 and the triangle from 250 to 250.5
    // lies across the cut. A triangle that fits neither child stays with the parent, which is why
    // the root's own count is part of the sum.
    QCOMPARE(root->count + root->left->count + root->right->count, 501);
    QVERIFY(!root->left->left && !root->left->right && !root->right->left && !root->right->right);
    // first and count name a range in the tree's own triangle list, whose order belongs to build
    // and need not be the input's. Corner b has the largest x of these triangles, so checking it
    // alone shows that the whole triangle lies left of the cut.
    for (int i = root->left->first; i < root->left->first + root->left->count; ++i)
        QVERIFY(tree.triangles()[size_t(i)].b.x() <= split);

    QVERIFY(tree.hitsSegment({QVector3D(400.1f, -1, 0.1f), QVector3D(0, 2, 0)}));
    QVERIFY(tree.hitsSegment({QVector3D(100.1f, -1, 0.1f), QVector3D(0, 2, 0)}));
    // x = 100.7 falls into the gap between the triangles at 100 and 101.
    QVERIFY(!tree.hitsSegment({QVector3D(100.7f, -1, 0.1f), QVector3D(0, 2, 0)}));
}

// Copies of one triangle (and of one point) that every split sends into the
// same child: building ends, and the answers stay right.
void TestSceneGeometry::treeIdenticalTriangles_data()
{
    QTest::addColumn<float>("size");
    QTest::newRow("small triangle") << 0.5f;
    QTest::newRow("point") << 0.0f;
}

void TestSceneGeometry::treeIdenticalTriangles()
{
    QFETCH(float, size);
    const TriangleTree::Triangle small{QVector4D(1, 0, 1, 1), QVector4D(1 + size, 0, 1, 1), QVector4D(1, 0, 1 + size, 1)};
    // 600 copies are more than a leaf normally holds, so build has a reason to go on splitting.
    // With size 0 the three corners coincide.
    std::vector<TriangleTree::Triangle> triangles(600, small);
    // The far triangle stretches the root's box to about x = 1000, so the first split does
    // separate something and leaves the 600 copies together in the left child.
    triangles.push_back(smallTriangleAt(1000));
    TriangleTree tree;
    tree.build(triangles);
    QVERIFY(tree.root() && tree.root()->left);
    QCOMPARE(tree.root()->left->count, 600);
    QVERIFY(!tree.root()->left->left && !tree.root()->left->right);
    // For size 0.5 the segment passes 0.125 from the corner in x and z, inside the triangle. For
    // size 0 it goes through the point itself, and a triangle without area is not hit.
    QCOMPARE(tree.hitsSegment({QVector3D(1 + size / 4, -1, 1 + size / 4), QVector3D(0, 2, 0)}), size > 0);
    QVERIFY(!tree.hitsSegment({QVector3D(1 + size, -1, 1 + size), QVector3D(0, 2, 0)}));
    QVERIFY(tree.hitsSegment({QVector3D(1000.1f, -1, 0.1f), QVector3D(0, 2, 0)}));
}

// Random rooms of walls, asked many random segments: the tree agrees with
// testing every triangle, on whether and on how often the segment meets them.
void TestSceneGeometry::treeMatchesBruteForce()
{
    // A fixed seed, so a failure can be repeated.
    QRandomGenerator random(7);
    // bounded gives a value from 0 up to but not including twice the range, so the result lies
    // from -range up to but not including +range.
    const auto coordinate = [&random](float range) { return float(random.bounded(2.0 * range) - range); };
    std::vector<TriangleTree::Triangle> triangles;
    for (int i = 0; i < 4000; ++i) {
        const QVector4D a(coordinate(200), coordinate(200), coordinate(20), 1);
        // The offset has w = 0, so the sum keeps the w = 1 of a point.
        const QVector4D b = a + QVector4D(coordinate(8), coordinate(8), coordinate(8), 0);
        const QVector4D c = a + QVector4D(coordinate(8), coordinate(8), coordinate(8), 0);
        triangles.push_back({a, b, c});
    }
    TriangleTree tree;
    tree.build(triangles);
    QVERIFY(tree.root() && tree.root()->left);
    int hits = 0;
    int several = 0;
    for (int i = 0; i < 3000; ++i) {
        const QVector3D origin(coordinate(250), coordinate(250), coordinate(30));
        const QVector3D direction(coordinate(100), coordinate(100), coordinate(10));
        const int expected = bruteForceCount(tree.triangles(), {origin, direction});
        QCOMPARE(tree.hitsSegment({origin, direction}), expected > 0);
        // This equality relies on the random triangles sharing no edges: crossings merges hits on
        // a common edge, which the plain count does not.
        QCOMPARE(tree.crossings({origin, direction}), expected);
        hits += expected > 0;
        several += expected > 1;
    }
    // If nearly every segment hit, or nearly none did, the comparison above would prove little;
    // the next check asks the same of segments with more than one hit.
    QVERIFY(hits > 100 && hits < 2900); // the cases mix hits and misses
    QVERIFY(several > 50);
}

// The triangle has its corners at (0, 0), (4, 0) and (0, 4), so its slanted edge is x + y = 4.
// Edges and corners count as inside: (2, 2) is in, (2.01, 2.01) with the sum 4.02 is out.
void TestSceneGeometry::pointInTriangle_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<bool>("inside");
    QTest::newRow("inside") << QVector3D(1, 1, 0) << true;
    QTest::newRow("on an edge") << QVector3D(2, 0, 0) << true;
    QTest::newRow("on the slanted edge") << QVector3D(2, 2, 0) << true;
    QTest::newRow("at a corner") << QVector3D(4, 0, 0) << true;
    QTest::newRow("beyond an edge") << QVector3D(2, -0.01f, 0) << false;
    QTest::newRow("beyond the slanted edge") << QVector3D(2.01f, 2.01f, 0) << false;
    // This point is exactly in line with an edge, so a test of that edge alone would accept it;
    // another edge has to turn it away.
    QTest::newRow("on an edge's extension") << QVector3D(5, 0, 0) << false;
}

void TestSceneGeometry::pointInTriangle()
{
    QFETCH(QVector3D, point);
    QFETCH(bool, inside);
    const QVector3D a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    QCOMPARE(Engine::pointInTriangle(point, a, b, c), inside);
    QCOMPARE(Engine::pointInTriangle(point, c, b, a), inside); // either winding
}

// t is the fraction of the way from start to end, with 0 and 1 both included. In the first row z
// goes from -1 to 3 and reaches the triangle's plane after 1 of 4 units, so t is 0.25.
void TestSceneGeometry::segmentTriangle_data()
{
    QTest::addColumn<QVector3D>("start");
    QTest::addColumn<QVector3D>("end");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<float>("t");
    QTest::newRow("through the middle") << QVector3D(1, 1, -1) << QVector3D(1, 1, 3) << true << 0.25f;
    QTest::newRow("through an edge") << QVector3D(2, 0, 1) << QVector3D(2, 0, -1) << true << 0.5f;
    QTest::newRow("ending on the triangle") << QVector3D(1, 1, 2) << QVector3D(1, 1, 0) << true << 1.0f;
    QTest::newRow("starting on the triangle") << QVector3D(1, 1, 0) << QVector3D(1, 1, 5) << true << 0.0f;
    QTest::newRow("ending before (t > 1)") << QVector3D(1, 1, 2) << QVector3D(1, 1, 1) << false << 0.0f;
    QTest::newRow("starting beyond (t < 0)") << QVector3D(1, 1, 1) << QVector3D(1, 1, 2) << false << 0.0f;
    QTest::newRow("parallel above") << QVector3D(-1, 1, 1) << QVector3D(5, 1, 1) << false << 0.0f;
    QTest::newRow("in the plane") << QVector3D(-1, 1, 0) << QVector3D(5, 1, 0) << false << 0.0f;
    QTest::newRow("meets the plane outside") << QVector3D(5, 5, -1) << QVector3D(5, 5, 1) << false << 0.0f;
    QTest::newRow("zero length") << QVector3D(1, 1, 0) << QVector3D(1, 1, 0) << false << 0.0f;
}

void TestSceneGeometry::segmentTriangle()
{
    QFETCH(QVector3D, start);
    QFETCH(QVector3D, end);
    QFETCH(bool, hit);
    QFETCH(float, t);
    const QVector3D a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    // This function takes the offset to the end, while intersectSegmentTriangle below takes the
    // end point itself; mixing them up still compiles, as both are vectors.
    QCOMPARE(segmentHitsTriangle(start, end - start, a, b, c), hit);
    // -1 cannot be a valid t, so it shows afterwards whether a miss wrote to the output.
    float found = -1;
    QCOMPARE(intersectSegmentTriangle(start, end, a, b, c, &found), hit);
    if (hit)
        QCOMPARE(found, t);
    else
        QCOMPARE(found, -1.0f); // untouched
    QCOMPARE(segmentHitsTriangle(start, end - start, a, a, c), false); // degenerate
}

void TestSceneGeometry::unprojectInvertsProject()
{
    QMatrix4x4 projection;
    projection.perspective(45, 4.0f / 3, 1, 500);
    QMatrix4x4 view;
    view.lookAt(QVector3D(10, -30, 20), QVector3D(0, 0, 0), QVector3D(0, 0, 1));
    const QMatrix4x4 matrix = projection * view;
    // An origin away from zero and unequal sides reveal a forgotten offset or an exchange of width
    // and height.
    const QRectF viewport(20, 10, 800, 600);
    for (const QVector3D &point : {QVector3D(0, 0, 0), QVector3D(3, -4, 5), QVector3D(-7, 2, -1)}) {
        const QVector4D clip = matrix * QVector4D(point, 1);
        const QVector3D ndc = clip.toVector3DAffine();
        // Normalized device coordinates run from -1 to 1 and are mapped onto the viewport. Window
        // y grows upward here, as in OpenGL, and depth is brought to the range 0 to 1.
        const float x = float(viewport.x() + (ndc.x() + 1) * viewport.width() / 2);
        const float y = float(viewport.y() + (ndc.y() + 1) * viewport.height() / 2);
        const float depth = (ndc.z() + 1) / 2;
        const QVector3D back = unprojectWindowPoint(x, y, depth, matrix, viewport);
        QVERIFY2((back - point).length() < 1e-2f, qPrintable(QStringLiteral("%1 %2 %3").arg(back.x()).arg(back.y()).arg(back.z())));
    }
    // The centre of the viewport at depth 0 lies on the near plane, straight ahead.
    const QVector3D near = unprojectWindowPoint(420, 310, 0, projection, viewport);
    QVERIFY(qAbs(near.x()) < 1e-4f && qAbs(near.y()) < 1e-4f && qAbs(near.z() + 1) < 1e-4f);
    // A matrix of zeros has no inverse, and the function answers with the zero vector.
    QCOMPARE(unprojectWindowPoint(1, 1, 0.5f, QMatrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), viewport), QVector3D());
}

void TestSceneGeometry::matrixStack()
{
    MatrixStack stack;
    // Empty means that no matrix is saved; top() can still be used and starts as the identity.
    QVERIFY(stack.isEmpty());
    QVERIFY(stack.top().isIdentity());

    stack.push();
    stack.translate(1, 2, 3);
    QCOMPARE(stack.top().map(QVector3D()), QVector3D(1, 2, 3));
    stack.pop();
    QVERIFY(stack.top().isIdentity());
    QVERIFY(stack.isEmpty());

    // The last transform applies first to a vertex.
    stack.translate(QVector3D(10, 0, 0));
    // push saves the current matrix and goes on from a copy, so the scale acts on top of the
    // translation and pop brings back the state from before it.
    stack.push();
    stack.scale(2);
    stack.push();
    stack.rotate(90);
    // The rotation about z turns (1, 0, 0) into (0, 1, 0), the scale makes it (0, 2, 0), and the
    // translation adds 10 to x.
    QCOMPARE(stack.top().map(QVector3D(1, 0, 0)), QVector3D(10, 2, 0));
    stack.pop();
    QVERIFY(!stack.isEmpty());
    QCOMPARE(stack.top().map(QVector3D(1, 0, 0)), QVector3D(12, 0, 0));
    stack.rotateX(90);
    // The turn about x takes (0, 1, 0) to (0, 0, 1); scaled and moved, that is (10, 0, 2).
    QCOMPARE(stack.top().map(QVector3D(0, 1, 0)), QVector3D(10, 0, 2));
    stack.rotate(180, QVector3D(0, 0, 1));
    // QMatrix4x4 takes its values row by row, so the 5 at the end of the first row is a
    // translation along x. It applies before the half turn, which makes it -5.
    stack.multiply(QMatrix4x4(1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    QCOMPARE(stack.top().map(QVector3D(0, 0, 0)), QVector3D(0, 0, 0)); // 10 + 2 * (-5)
    stack.pop();
    QVERIFY(stack.isEmpty());
    // The translation was made before the first push, so it belongs to the lowest level and
    // outlasts the pops, although the stack counts as empty.
    QCOMPARE(stack.top().map(QVector3D(0, 0, 0)), QVector3D(10, 0, 0));
}

#include "support/testmain.h"
// The test class is defined in this source file and not in a header, so the output of moc has to
// be included here, after the class, for its slots to be known to QTest.
PAVIK_TEST_GUILESS_MAIN(TestSceneGeometry)
#include "tst_scenegeometry.moc"
