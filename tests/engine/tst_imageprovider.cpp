// The recolouring image provider on the program's own icons and two
// fixtures: colours and placeholders replaced (pixels probed), skin paths,
// the order rules, malformed ids, sizes and the cap, and a request through
// the QML engine (a "#" colour survives the URL).
#include "engine/ferloimageprovider.h"
#include "logic/skin.h"

#include "support/messagecapture.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

// Records the ids the QML engine asks for.
class RecordingProvider : public FerloImageProvider
{
public:
    // Runs wherever the engine loads images, which may not be the test's thread, so the id is
    // recorded under the mutex before the real provider answers.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        {
            // The inner block drops the lock before the base class renders, so a reader of the ids
            // does not wait for the drawing.
            QMutexLocker locker(&mutex);
            ids << id;
        }
        return FerloImageProvider::requestImage(id, size, requestedSize);
    }
    // Guards the ids below; throughTheEngine() locks it too before it compares them.
    QMutex mutex;
    QStringList ids;
};

// A path that cannot be opened gives an empty array, so a caller gets no separate sign of failure.
QByteArray resourceText(const QString &path)
{
    QFile file(":/" + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// One provider serves all the test functions, so a function that makes it follow a skin must leave
// it without a live one for the next.
class TestImageProvider : public QObject
{
    Q_OBJECT

private:
    FerloImageProvider m_provider;

    // Drops the size the provider reports. The default of 48 x 48 is twice the check mark's own 24
    // x 24, so probed points lie at doubled artwork coordinates.
    QImage render(const QString &id, QSize requested = QSize(48, 48))
    {
        QSize size;
        return m_provider.requestImage(id, &size, requested);
    }

private slots:
    void colourTable()
    {
        // The exact count makes a colour added to or dropped from the table show up here, though
        // three values are compared.
        QCOMPARE(m_provider.colourTable().size(), 23);
        QCOMPARE(m_provider.colourTable().value("lighting.main"), QString("#FFD700"));
        QCOMPARE(m_provider.colourTable().value("iconSystem2"), QString("#717273"));
        QCOMPARE(m_provider.colourTable().value("buttonBlackBorderHighLight"), QString("#FF7300"));
    }

    // The check mark: a #111213 disc with a #f1f2f3 stroke (lower case in
    // the file, upper case in the table).
    void recolouredPixels()
    {
        // The point (24, 5) lies on the disc near its upper edge and (16, 28) on the stroke, both
        // away from blended edges, so exact colours can be compared.
        const QImage plain = render("Classic/Images/ico_ok.svg");
        QCOMPARE(plain.size(), QSize(48, 48));
        QCOMPARE(plain.format(), QImage::Format_ARGB32);
        QCOMPARE(plain.pixelColor(24, 5), QColor("#111213"));
        QCOMPARE(plain.pixelColor(16, 28), QColor("#f1f2f3"));

        // Parameters are separated by ";". Each key names a design colour of the table, and that
        // colour is replaced in the file by the value given.
        const QImage recoloured = render("Classic/Images/ico_ok.svg?application.system1=#9ea5af;iconSystem3=#00ff00");
        QCOMPARE(recoloured.pixelColor(24, 5), QColor("#9ea5af"));
        QCOMPARE(recoloured.pixelColor(16, 28), QColor("#00ff00"));
        // Looks at the text rather than at pixels: no occurrence of the old colour may be left,
        // not even where nothing visible is drawn with it.
        QVERIFY(!m_provider.composeSvg("Classic/Images/ico_ok.svg?application.system1=#9ea5af").contains("#111213"));
    }

    // What the text becomes; each listed fragment present or absent.
    void composed_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // A placeholder without a parameter of its own stays as written, so the fill is still in
        // braces after the stroke was replaced.
        QTest::newRow("stroke placeholder") << "Classic/Images/Counter.svg?stroke=#ffffff"
                                            << QStringList{"stroke:#ffffff;", "fill:{{ fill }}"}
                                            << QStringList{"{{stroke}}"};
        QTest::newRow("blanks inside the braces") << "Classic/Images/Counter.svg?fill=#00ff00"
                                                  << QStringList{"fill:#00ff00;"} << QStringList{"{{ fill }}"};
        QTest::newRow("file without the placeholder") << "Classic/Images/ico_ok.svg?stroke=#ffffff"
                                                      << QStringList{"#111213", "#f1f2f3"} << QStringList{"#ffffff"};
        // Parameters apply in order, each to the result of the one before: #111213 becomes
        // #717273, which is the table's colour for iconSystem2, and so turns into #ffffff.
        QTest::newRow("chain of design colours") << "Classic/Images/ico_ok.svg?iconSystem1=#717273;iconSystem2=#ffffff"
                                                 << QStringList{"fill=\"#ffffff\""}
                                                 << QStringList{"#111213", "#717273"};
        // Both keys stand for #111213. After the first replacement none is left for the second to
        // find.
        QTest::newRow("first parameter wins") << "Classic/Images/ico_ok.svg?application.system1=#000000;iconSystem1=#ff0000"
                                              << QStringList{"#000000"} << QStringList{"#ff0000", "#111213"};
        QTest::newRow("same placeholder twice") << "Classic/Images/Counter.svg?stroke=#010101;stroke=#020202"
                                                << QStringList{"stroke:#010101;"} << QStringList{"#020202"};
        // Read as a regular expression, "a+b" would match "aab" and miss the plus sign. The
        // fixture holds both, so the test tells the two readings apart.
        QTest::newRow("key taken literally") << "ImageFixtures/Placeholders.svg?a+b=#00ff00"
                                             << QStringList{"fill:#00ff00\"", "{{aab}}"} << QStringList{"{{a+b}}"};
        QTest::newRow("parameter without =") << "Classic/Images/Counter.svg?stroke"
                                             << QStringList{"stroke:;"} << QStringList{"{{stroke}}"};
        // A value without "#" is looked up in the followed skin; composed() sets lighting.main to
        // #123456.
        QTest::newRow("skin path") << "Classic/Images/ico_ok.svg?application.system1=lighting.main"
                                   << QStringList{"fill=\"#123456\""} << QStringList{"#111213"};
        QTest::newRow("unknown skin path") << "Classic/Images/ico_ok.svg?application.system1=nothing.here"
                                           << QStringList{"fill=\"\""} << QStringList{"#111213"};
        // In the id the value is #\1$1. Neither form of back-reference may be expanded, so it
        // appears unchanged.
        QTest::newRow("replacement is not a pattern") << "Classic/Images/Counter.svg?stroke=#\\1$1"
                                                      << QStringList{"stroke:#\\1$1;"} << QStringList{};
    }
    void composed()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Logic::Skin skin;
        skin.lighting.main = QColor("#123456");
        // The text is composed while the skin is followed and the provider is detached before the
        // checks, since a failing check returns at once and the skin is a local.
        m_provider.followSkin(&skin);
        const QString text = QString::fromUtf8(m_provider.composeSvg(id));
        m_provider.followSkin(nullptr);
        for (const QString &fragment : present)
            QVERIFY2(text.contains(fragment), qPrintable(fragment + " not in\n" + text));
        for (const QString &fragment : absent)
            QVERIFY2(!text.contains(fragment), qPrintable(fragment + " in\n" + text));
    }

    // A skin value that changes is seen by the next request; a deleted skin gives empty values.
    void followsTheSkin()
    {
        // Held by pointer so that the test can delete it while the provider still follows it.
        auto skin = std::make_unique<Logic::Skin>();
        skin->setProperty("iconSystem1", QColor("#0a0b0c"));
        m_provider.followSkin(skin.get());
        const QString id = "Classic/Images/ico_ok.svg?application.system1=iconSystem1";
        QVERIFY(m_provider.composeSvg(id).contains("#0a0b0c"));
        // The id is the same as before, so an answer kept by id would still show #0a0b0c.
        skin->setProperty("iconSystem1", QColor("#0d0e0f"));
        QVERIFY(m_provider.composeSvg(id).contains("#0d0e0f"));
        skin.reset();
        QVERIFY(m_provider.composeSvg(id).contains("fill=\"\""));
    }

    void malformedIds()
    {
        TestSupport::MessageCapture capture;
        // With a second "?" the parameters are dropped altogether and the file comes back byte for
        // byte, with a warning.
        const QString twice = "Classic/Images/ico_ok.svg?application.system1=#9ea5af?x=1";
        QCOMPARE(m_provider.composeSvg(twice), resourceText("Classic/Images/ico_ok.svg"));
        QVERIFY(capture.contains(QtWarningMsg, "ImageProvider: url can't contains more then one '?' symbols!\nUrl is - \""
                                                   + twice + "\""));
        // A skin path has one or two parts. Three give a warning and an empty value, as an unknown
        // path does.
        QVERIFY(m_provider.composeSvg("Classic/Images/ico_ok.svg?application.system1=a.b.c").contains("fill=\"\""));
        QVERIFY(capture.contains(QtWarningMsg, "Parts count in path (a.b.c) is more then 2!"));
        QVERIFY(m_provider.composeSvg("Classic/Images/Nothing.svg").isEmpty());
        // Only the program's resources: a file path stays inside them.
        QVERIFY(m_provider.composeSvg("/etc/hostname").isEmpty());
        QVERIFY(m_provider.composeSvg("../../etc/hostname").isEmpty());
        // A missing file gives a null image, unlike an unusable size, which gives a 1 x 1 one.
        QVERIFY(render("Classic/Images/Nothing.svg").isNull());
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("zero width") << "Classic/Images/ico_ok.svg" << QSize(0, 16) << QSize(1, 1);
        QTest::newRow("no size") << "Classic/Images/ico_ok.svg" << QSize(-1, -1) << QSize(1, 1);
        // The smaller factor counts: 48/24 is 2 and 96/24 is 4, so 24 x 24 becomes 48 x 48.
        QTest::newRow("enlarged, aspect kept") << "Classic/Images/ico_ok.svg" << QSize(48, 96) << QSize(48, 48);
        QTest::newRow("never shrunk") << "Classic/Images/ico_ok.svg" << QSize(16, 16) << QSize(24, 24);
        QTest::newRow("wide artwork") << "ImageFixtures/Wide.svg" << QSize(80, 80) << QSize(80, 40);
        QTest::newRow("capped") << "Classic/Images/ico_ok.svg" << QSize(100000, 100000) << QSize(4096, 4096);
        // The longer side is held to 4096 and the 2:1 shape is kept, so the height is 2048.
        QTest::newRow("capped wide") << "ImageFixtures/Wide.svg" << QSize(100000, 100000) << QSize(4096, 2048);
    }
    void sizes()
    {
        QFETCH(QString, file);
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        // A size no answer has, so that an untouched one can be recognised.
        QSize size(-5, -5);
        const QImage image = m_provider.requestImage(file, &size, requested);
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        // The 1 x 1 answer leaves the size alone.
        QCOMPARE(size, expected == QSize(1, 1) ? QSize(-5, -5) : expected);
        // The size pointer may be null; the image is the same.
        QCOMPARE(m_provider.requestImage(file, nullptr, requested).size(), expected);
    }

    // Through the engine, on its image thread: the "#" colour reaches the provider.
    void throughTheEngine()
    {
        QQmlEngine engine;
        // The engine takes ownership in addImageProvider(), so the test does not delete it.
        auto *provider = new RecordingProvider;
        engine.addImageProvider("ferlo", provider);
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\nImage { sourceSize: Qt.size(48, 48); "
                          "source: \"image://ferlo/Classic/Images/ico_ok.svg?application.system1=#9ea5af\" }",
                          QUrl());
        // Declared after the engine and the component, so it is destroyed before both.
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), 1, 10000); // Image.Ready
        QCOMPARE(image->property("implicitWidth").toInt(), 48);
        QMutexLocker locker(&provider->mutex);
        // One request, with the whole text after the provider's name as its id: neither the query
        // nor the "#" part was cut off.
        QCOMPARE(provider->ids, QStringList{"Classic/Images/ico_ok.svg?application.system1=#9ea5af"});
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestImageProvider)
#include "tst_imageprovider.moc"
