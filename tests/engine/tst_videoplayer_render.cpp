#include "engine/ffmpeg/videolibrary.h"
#include "engine/ffmpeg/videoplayer.h"
#include "engine/qmltypes.h"
#include "engine/media/cameratesting.h"
#include "rtspserver.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo::Engine::FFmpeg;

namespace {

const QColor windowColour(20, 80, 140);

} // namespace

class TestVideoPlayerRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        init();
        Quor::Ferlo::Engine::linkQmlModule();
    }
    void cleanupTestCase() { deinit(); }

    void drawsLiveStreamFittedInItem();
};

void TestVideoPlayerRender::drawsLiveStreamFittedInItem()
{
    RtspServer server;
    PAVIK_START_RTSP_SERVER(server);

    QQuickWindow window;
    window.setColor(windowColour);
    window.resize(400, 200);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\n"
                      "import Ferlo 1.0\n"
                      "VideoPlayer {\n"
                      "    width: 400; height: 200\n"
                      "    property bool running: streamState === StreamState.Running\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *player = qobject_cast<VideoPlayer *>(object.get());
    QVERIFY(player);
    player->setParentItem(window.contentItem());
    player->setUrl(server.url("/video"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A player that has not played draws nothing over the window.
    QImage image = window.grabWindow();
    QCOMPARE(image.pixelColor(0, 0), windowColour);
    QCOMPARE(image.pixelColor(200, 100), windowColour);

    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(player->property("running").toBool(), 20000);

    // 320x240 in 400x200: 267x200, pillarboxed from x = 66.
    const QRect drawn = fitPicture(QSize(320, 240), QSizeF(400, 200));
    QCOMPARE(drawn, QRect(66, 0, 267, 200));
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::showsColourBars(image = window.grabWindow(), drawn), 20000);
    QCOMPARE(image.size(), QSize(400, 200));
    for (const QPoint &outside : {QPoint(30, 100), QPoint(370, 100), QPoint(60, 20), QPoint(336, 20)})
        QVERIFY2(image.pixelColor(outside) == windowColour, qPrintable(QString("%1,%2").arg(outside.x()).arg(outside.y())));

    // The picture keeps up as the item changes its shape: now letterboxed.
    window.resize(400, 400);
    player->setSize(QSizeF(400, 400));
    const QRect letterboxed = fitPicture(QSize(320, 240), QSizeF(400, 400));
    QCOMPARE(letterboxed, QRect(0, 50, 400, 300));
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::showsColourBars(image = window.grabWindow(), letterboxed), 20000);
    QCOMPARE(image.pixelColor(200, 20), windowColour);
    QCOMPARE(image.pixelColor(200, 380), windowColour);

    object.reset(); // destroyed while running: must not hang or crash
    QTRY_VERIFY_WITH_TIMEOUT(window.grabWindow().pixelColor(200, 100) == windowColour, 10000);
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestVideoPlayerRender)
#include "tst_videoplayer_render.moc"
