#pragma once

// Probes of the real main window for the engine's window tests: items by
// object name, the bars open in the bars container, and the user's part of
// loading the embedded demo. Header-only; only tests linking the engine
// include it.

#include "engine/modalbar.h"
#include "support/contrast.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>
#include <QVariant>

#include <functional>

namespace TestSupport {

// Where the window shows the item, in window pixels.
inline QRect sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

// The pixels within tolerance of colour in area of image.
inline int colourPixels(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 40)
{
    const QRect inside = area.intersected(image.rect());
    int n = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                         && qAbs(c.blue() - colour.blue()) <= tolerance
                     ? 1
                     : 0;
        }
    }
    return n;
}

// The first item named name below root, depth first. Delegates have no
// QObject parent, so the item tree is searched rather than QObject children.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

enum class ClosingBars { Counted, LeftOut };

// The visible bars named objectName in the bars container; a bar already
// closing (still visible through its animation) only when counted.
inline QList<Quor::Ferlo::Engine::ModalBar *> openBars(QQuickItem *container, const QString &objectName,
                                                        ClosingBars closing = ClosingBars::Counted)
{
    QList<Quor::Ferlo::Engine::ModalBar *> bars;
    if (!container)
        return bars;
    for (QQuickItem *item : container->childItems()) {
        auto *bar = qobject_cast<Quor::Ferlo::Engine::ModalBar *>(item);
        if (!bar || bar->objectName() != objectName || !bar->isVisible())
            continue;
        if (closing == ClosingBars::LeftOut && bar->property("closing").toBool())
            continue;
        bars << bar;
    }
    return bars;
}

// The bar is shown and its opening is over: it has emitted opened() (and
// read what it shows again); a click now lands where it will stay.
inline bool barAnimating(const Quor::Ferlo::Engine::ModalBar *bar, const char *animation)
{
    const QObject *running = bar->property(animation).value<QObject *>();
    return running && running->property("running").toBool();
}
inline bool barOpened(const Quor::Ferlo::Engine::ModalBar *bar)
{
    return bar && bar->isVisible() && !bar->property("closing").toBool() && !barAnimating(bar, "openAnimation")
           && !barAnimating(bar, "closeAnimation");
}

// Waits until done() holds, while the window's frames animate towards it (a
// bar opening or closing). A busy machine draws those frames later but needs
// no more of them, so the wait counts frames: it gives up once the window
// has drawn animationFrames frames and animationMs have gone by, or when it
// has drawn nothing for stallMs. A window not shown animates by the clock
// alone.
inline bool waitAnimated(QQuickWindow *window, const std::function<bool()> &done)
{
    constexpr int animationFrames = 60; // a bar's 250 ms take 16 at 60 Hz
    constexpr qint64 animationMs = 2000;
    constexpr qint64 stallMs = 30000;
    int frames = 0;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceFrame;
    sinceStart.start();
    sinceFrame.start();
    QObject counter; // frames are swapped on the render thread, counted here
    if (window) {
        QObject::connect(window, &QQuickWindow::frameSwapped, &counter, [&frames, &sinceFrame] {
            ++frames;
            sinceFrame.restart();
        });
    }
    for (;;) {
        if (done())
            return true;
        if ((frames >= animationFrames && sinceStart.elapsed() >= animationMs) || sinceFrame.elapsed() >= stallMs)
            return false;
        QTest::qWait(10);
    }
}

// Waits for the bar to have opened; false when it went or its opening did not
// end (waitAnimated).
inline bool waitOpened(Quor::Ferlo::Engine::ModalBar *bar)
{
    QPointer<Quor::Ferlo::Engine::ModalBar> guard(bar);
    return waitAnimated(bar ? bar->window() : nullptr, [&guard] { return guard && barOpened(guard); }) && guard;
}

// Closes every bar the container shows (what a failed case left open) and
// waits until none is visible; false when one stays (waitAnimated).
inline bool closeShownBars(QQuickItem *container)
{
    const auto shown = [container] {
        QList<Quor::Ferlo::Engine::ModalBar *> bars;
        for (QQuickItem *item : container ? container->childItems() : QList<QQuickItem *>()) {
            auto *bar = qobject_cast<Quor::Ferlo::Engine::ModalBar *>(item);
            if (bar && bar->isVisible())
                bars << bar;
        }
        return bars;
    };
    for (Quor::Ferlo::Engine::ModalBar *bar : shown()) {
        if (!bar->property("closing").toBool() && !barAnimating(bar, "closeAnimation"))
            bar->close();
    }
    return waitAnimated(container ? container->window() : nullptr, [&shown] { return shown().isEmpty(); });
}

// A text item as the window's grabbed image shows it: its ink on its ground.
inline Ink inkOf(const QImage &shot, const QQuickItem *text)
{
    return inkOn(shot, text->mapRectToScene(QRectF(0, 0, text->width(), text->height())).toAlignedRect());
}
// What a check of a text's ink says when it fails.
inline QString inkText(const QString &what, const Ink &ink)
{
    return QStringLiteral("%1: %2 on %3: %4:1").arg(what, ink.ink.name(), ink.ground.name()).arg(ink.ratio, 0, 'f', 2);
}

// The names of the interface's skins, as the settings take them.
inline QStringList skinNames()
{
    QStringList names = QDir(QStringLiteral(":/Classic/Skins")).entryList({QStringLiteral("*.qml")}, QDir::Files);
    for (QString &name : names)
        name.chop(4);
    return names;
}

enum class LoadMessages { Left, Confirmed };

// One look at the bars container as the demo's user: the loading bar's
// login is answered as the guest (first login, empty password), or with
// the given login and password, and, when
// asked, the load's messages are confirmed. Call it from a timer while the
// session loads.
inline void answerDemoLoad(QQuickItem *container, LoadMessages messages, int login = 0,
                           const QString &password = QString())
{
    if (!container)
        return;
    for (QQuickItem *item : container->childItems()) {
        if (!item->isVisible())
            continue;
        if (item->objectName() == QLatin1String("loadingModalBar") && item->property("authShown").toBool()) {
            QMetaObject::invokeMethod(item, "hideAuth");
            QMetaObject::invokeMethod(item, "passwordSelected", Q_ARG(int, login), Q_ARG(QString, password));
        } else if (messages == LoadMessages::Confirmed && item->objectName() == QLatin1String("confirmModalBar")
                   && !item->property("closing").toBool()) {
            QMetaObject::invokeMethod(item, "done", Q_ARG(QVariant, true));
        }
    }
}

} // namespace TestSupport
