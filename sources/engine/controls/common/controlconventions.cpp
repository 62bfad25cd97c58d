/*
 * Gathers the helpers that scene controls use for skin colours, the attention pulse, gesture
 * checks, levers and modal bars. The root UI control is looked up at each call rather than kept,
 * and each helper has a fallback for when there is none. A lever lives from open to release, with
 * moveTo in between. Bars go through makeModalBar, which logs a failure, and openModalBar adds the
 * closing handler before it opens the bar.
 */
#include "engine/controls/common/controlconventions.h"

#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "logic/skin.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"

#include <QColor>
#include <QDebug>
#include <QVector3D>

#include <memory>

namespace Quor::Ferlo::Engine::Controls {

const Logic::LightingSubgineryColors &lightingPalette()
{
    // Static because the function returns a reference, which must outlive the call when there is
    // no skin.
    static const Logic::LightingSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->lighting : defaults;
}

double attentionPulse(qint64 sceneMs)
{
    const qint64 phase = (sceneMs + 500) % 1000;
    // The remainder keeps the sign of a negative time, so it is moved up a period: -700 ms gives
    // -200 and then 800.
    const double t = double(phase < 0 ? phase + 1000 : phase) / 1000.0;
    // At scene time 750 the phase is 250 ms and the pulse peaks at 1; at time 0 the phase is 500
    // ms and it reads 0.67.
    const double p = t < 0.25 ? 4.0 * t : (1.0 - t) * 4.0 / 3.0;
    return p < 0.1 ? 0.0 : p;
}

double attentionPulse()
{
    return attentionPulse(sceneClockMs.load());
}

bool mayOperate(const MnemoControl &control, bool needValid)
{
    return control.configState() == 0 && (!needValid || control.valid());
}

bool subgineryExclusive(unsigned subginery)
{
    const RootUIControl *root = RootUIControl::instance();
    // The range check is done unsigned, before the conversion to int, so a huge index cannot turn
    // negative and pass.
    if (!root || subginery >= unsigned(SubgStatesVec::Count))
        return false;
    const SubgineryState *state = root->subgStates().at(int(subginery));
    return state && state->state() == SubgineryState::MONOPOLY;
}

LeverCtrlBase::Value OnOffLever::valueOf(bool valid, bool on)
{
    if (!valid)
        return LeverCtrlBase::Undef;
    return on ? LeverCtrlBase::On : LeverCtrlBase::Off;
}

bool OnOffLever::open(const MnemoControl &control, LeverCtrlBase::Value value, const QPoint &pos,
                      std::function<void(bool)> onSet, const char *name)
{
    // A lever still open is given back first, so at most one is held, and none if the new one
    // cannot be made.
    release();
    LeverCtrlBase *lever = LeverCtrlBase::createLever(name, int(value));
    if (!lever)
        return false;
    // Over the scene, so that the scene's input keeps the finger.
    if (Mnemo *scene = control.scene())
        lever->setParentItem(scene);
    m_item = lever;
    // The lever is the connection's context, so the handler also goes when the lever is destroyed.
    // Until then it holds a copy of onSet, and whatever onSet refers to must live until the
    // release.
    m_connection = QObject::connect(lever, &LeverCtrlBase::setIsOn, lever, [onSet](bool on) {
        if (onSet)
            onSet(on);
    });
    LeverCtrlBase::open(lever, pos);
    return true;
}

void OnOffLever::moveTo(const QPoint &pos)
{
    // The argument is wrapped in a QVariant because functions declared in QML take their untyped
    // parameters that way.
    if (m_item)
        QMetaObject::invokeMethod(m_item, "moved", Q_ARG(QVariant, QVariant(pos)));
}

void releaseSceneItem(QQuickItem *item)
{
    if (!item)
        return;
    if (RootUIControl *root = RootUIControl::instance()) {
        // This passes the address of the local parameter, so the caller's own pointer is not
        // cleared; OnOffLever::release clears its member itself.
        root->releaseItem(&item);
    } else {
        item->setParentItem(nullptr);
        item->deleteLater();
    }
}

void OnOffLever::release()
{
    // Disconnected first, so that nothing the lever emits while being given back reaches onSet.
    QObject::disconnect(m_connection);
    if (!m_item)
        return;
    QQuickItem *item = m_item;
    // Cleared before the item is handed over, so isOpen is already false during the hand-over.
    m_item = nullptr;
    releaseSceneItem(item);
}

ModalBar *makeModalBar(const QString &name, const QVariantMap &options, const QString &requester)
{
    RootUIControl *root = RootUIControl::instance();
    ModalBar *bar = root ? root->createBar(name, options) : nullptr;
    if (!bar) {
        const QString who = requester.isEmpty() ? QString() : requester + QStringLiteral(": ");
        qWarning().noquote() << who + QStringLiteral("the bar %1 could not be made%2")
                                          .arg(name, root ? QString() : QStringLiteral(" (no window)"));
    }
    return bar;
}

void darkenSceneForBar(Mnemo &scene)
{
    scene.setVigettingColor(QColor(64, 64, 64));
    scene.setVigettingRange(QVector3D(0.3f, 0.7f, 0.0f));
    scene.setBackgroundColor(QColor(Qt::black));
    scene.setUseNavigation(false);
}

// The vignette range is written out here, unlike the two colours, which have reset calls.
void restoreSceneAfterBar(Mnemo &scene)
{
    scene.resetVigettingColor();
    scene.setVigettingRange(QVector3D(0.5f, 0.7f, 0.0f));
    scene.resetBackgroundColor();
    scene.setUseNavigation(true);
}

ModalBar *openModalBar(const QString &name, const QVariantMap &options, QObject *receiver,
                       std::function<void()> onClosed)
{
    ModalBar *bar = makeModalBar(name, options);
    if (!bar)
        return nullptr;
    if (receiver && onClosed) {
        // Closing and destruction both end the bar; the handler runs once.
        auto done = std::make_shared<bool>(false);
        const auto finish = [done, onClosed] {
            if (*done)
                return;
            *done = true;
            onClosed();
        };
        QObject::connect(bar, &ModalBar::closed, receiver, finish);
        QObject::connect(bar, &ModalBar::destroyed, receiver, finish);
    }
    // Opened after the connections are made, so a bar that closes straight away still reports it.
    bar->open();
    return bar;
}

} // namespace Quor::Ferlo::Engine::Controls
