#pragma once

// The scene's labels as the main window shows them: a device's label and
// its balloon, every balloon shown, a scene at rest, and how much of a
// balloon the grabbed window shows against the same window with labels
// off. Header-only, over shelltesting.h.

#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelcontrol.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/mnemo/subginerycontrol.h"

#include "engine/shelltesting.h"

#include <QImage>
#include <QQuickWindow>
#include <QRect>
#include <QString>
#include <QVector>

namespace TestSupport {

// The device's label control on the scene; null without one.
inline Quor::Ferlo::Engine::MnemoLabelControl *labelOf(const Quor::Ferlo::Engine::Mnemo *scene, int devId)
{
    auto *area = scene ? scene->findChild<Quor::Ferlo::Engine::MnemoLabelsArea *>() : nullptr;
    if (!area)
        return nullptr;
    for (Quor::Ferlo::Engine::MnemoLabelControl *label : area->labelControls()) {
        if (label->control() && label->control()->devId() == devId)
            return label;
    }
    return nullptr;
}

// The scene at rest: no camera move, no layer fading.
inline bool sceneSettled(const Quor::Ferlo::Engine::Mnemo *scene)
{
    if (!scene || scene->animator()->running())
        return false;
    for (const auto &layer : scene->subgineryControls()) {
        if (layer && layer->isAnimating())
            return false;
    }
    return true;
}

// The balloon of the device's label where the window places it; empty
// without one.
inline QRect balloonOf(const Quor::Ferlo::Engine::Mnemo *scene, int devId)
{
    Quor::Ferlo::Engine::MnemoLabelControl *label = labelOf(scene, devId);
    Quor::Ferlo::Engine::MnemoLabel *item = label ? label->item() : nullptr;
    QQuickItem *content = item ? item->contentItem() : nullptr;
    return content ? content->mapRectToScene(QRectF(0, 0, content->width(), content->height())).toAlignedRect()
                   : QRect();
}

// A balloon the window shows: its device's id and where it lies.
struct ShownBalloon
{
    int devId = 0;
    QRect rect;
};

// Every balloon the window shows now, listed or not: the labels area's
// items that are visible and not transparent.
inline QVector<ShownBalloon> shownBalloons(const Quor::Ferlo::Engine::Mnemo *scene)
{
    QVector<ShownBalloon> shown;
    auto *area = scene ? scene->findChild<Quor::Ferlo::Engine::MnemoLabelsArea *>() : nullptr;
    if (!area || !area->isVisible() || area->opacity() <= 0)
        return shown;
    for (Quor::Ferlo::Engine::MnemoLabelControl *label : area->labelControls()) {
        const Quor::Ferlo::Engine::MnemoLabel *item = label->item();
        if (label->control() && item && item->isVisible() && item->opacity() > 0)
            shown.append({label->control()->devId(), balloonOf(scene, label->control()->devId())});
    }
    return shown;
}

// The share of area's pixels that differ between the two images. A pixel
// counts as changed when a channel moved more than 24: the balloon's
// half-black fill moves every ground by more, its text more still.
inline double changedShare(const QImage &on, const QImage &off, const QRect &area)
{
    constexpr int changedBy = 24;
    const QRect inside = area.intersected(on.rect()).intersected(off.rect());
    if (inside.isEmpty())
        return 0;
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb a = on.pixel(x, y);
            const QRgb b = off.pixel(x, y);
            changed += qAbs(qRed(a) - qRed(b)) > changedBy || qAbs(qGreen(a) - qGreen(b)) > changedBy
                               || qAbs(qBlue(a) - qBlue(b)) > changedBy
                           ? 1
                           : 0;
        }
    }
    return double(changed) / (double(area.width()) * area.height());
}

// What the window shows of the device's balloon at its next frame: the
// share of the balloon whose pixels differ from off, the same window with
// labels off. A balloon counts as seen from half.
struct BalloonSeen
{
    int devId = 0;
    QRect balloon;
    double share = 0;

    bool seen() const { return share >= 0.5; }
    QString report() const
    {
        return QStringLiteral("%1: %2% of its balloon at %3,%4 %5x%6 shown")
            .arg(devId)
            .arg(qRound(share * 100))
            .arg(balloon.x())
            .arg(balloon.y())
            .arg(balloon.width())
            .arg(balloon.height());
    }
};

inline BalloonSeen balloonSeen(const ShellWindow &shell, int devId, const QImage &off)
{
    BalloonSeen result;
    result.devId = devId;
    result.balloon = balloonOf(shell.scene(), devId);
    shell.laidOut();
    result.share = changedShare(shell.window()->grabWindow(), off, result.balloon);
    return result;
}

} // namespace TestSupport
