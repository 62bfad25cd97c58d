#pragma once

// The baseline of the program's window: a bare QML window of the main
// window's size and colour, loaded the way the program loads its main window.
// It prints firstFrameLine once its first frame is swapped and then runs
// until it is stopped. Turning, it turns one small item without pause, so
// that it draws every frame the window allows; ticking, it moves one small
// item by a pixel once a second, so that it draws one frame a second.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

namespace BenchSupport {

constexpr char firstFrameLine[] = "first frame swapped";

enum class BareMotion { Still, Turning, Ticking };

inline int runBareWindow(int argc, char **argv, BareMotion motion = BareMotion::Still)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    QByteArray item;
    if (motion == BareMotion::Turning)
        item = "Rectangle { x: 600; y: 380; width: 40; height: 40; color: \"#b0b8c0\";"
               " RotationAnimation on rotation { from: 0; to: 360; duration: 1500; loops: Animation.Infinite } }";
    else if (motion == BareMotion::Ticking)
        item = "Rectangle { id: ticking; x: 600; y: 380; width: 40; height: 40; color: \"#b0b8c0\" }"
               " Timer { interval: 1000; repeat: true; running: true;"
               " onTriggered: ticking.x = ticking.x === 600 ? 601 : 600 }";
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
