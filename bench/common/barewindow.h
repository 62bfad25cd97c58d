#pragma once

// The baseline of the program's window: a bare QML window of the main
// window's size and colour, loaded the way the program loads its main window.
// It prints firstFrameLine once its first frame is swapped and then runs
// until it is stopped. Turning, it turns one small item without pause, so
// that it draws every frame the window allows; ticking, it moves one small
// item by a pixel once a second, so that it draws one frame a second; over a
// picture, it does the same in front of an opaque picture that fills the
// window, as the program's scene does: what one frame costs the renderer
// when it has the whole window's picture to put on screen again.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <unistd.h>

namespace BenchSupport {

constexpr char firstFrameLine[] = "first frame swapped";

enum class BareMotion { Still, Turning, Ticking, TickingOverPicture };

inline int runBareWindow(int argc, char **argv, BareMotion motion = BareMotion::Still)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    QByteArray item;
    if (motion == BareMotion::Turning)
        item = "Rectangle { x: 600; y: 380; width: 40; height: 40; color: \"#b0b8c0\";"
               " RotationAnimation on rotation { from: 0; to: 360; duration: 1500; loops: Animation.Infinite } }";
    else if (motion == BareMotion::Ticking || motion == BareMotion::TickingOverPicture)
        item = "Rectangle { id: ticking; x: 600; y: 380; width: 40; height: 40; color: \"#b0b8c0\" }"
               " Timer { interval: 1000; repeat: true; running: true;"
               " onTriggered: ticking.x = ticking.x === 600 ? 601 : 600 }";
    if (motion == BareMotion::TickingOverPicture) {
        // A picture of the screen's size without alpha, as the scene's.
        QImage picture(2560, 2048, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient shade(0, 0, picture.width(), picture.height());
        shade.setColorAt(0, QColor("#d8dce0"));
        shade.setColorAt(1, QColor("#40464c"));
        painter.fillRect(picture.rect(), shade);
        painter.end();
        const QString path = QDir::temp().filePath(QStringLiteral("bench-bare-picture-%1.png").arg(getpid()));
        if (!picture.save(path))
            return 1;
        item = "Image { anchors.fill: parent; fillMode: Image.Pad; horizontalAlignment: Image.AlignLeft;"
               " verticalAlignment: Image.AlignTop; source: \"" + QUrl::fromLocalFile(path).toString().toUtf8() + "\" } "
               + item;
    }
    engine.loadData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                    "Window { visible: true; width: 1280; height: 800; color: \"#1d2126\"; "
                    + item + " }");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    bool seen = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&seen] {
            if (seen)
                return;
            seen = true;
            std::printf("%s\n", firstFrameLine);
            std::fflush(stdout);
        },
        Qt::DirectConnection);
    return app.exec();
}

} // namespace BenchSupport
