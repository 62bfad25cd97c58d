#pragma once

#include "engine/leverctrlbase.h"

#include <QMetaObject>
#include <QMetaType>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QQuickItem;

namespace Quor::Ferlo::Logic {
class LightingSubgineryColors;
}

namespace Quor::Ferlo::Engine {
class Mnemo;
class MnemoControl;
class ModalBar;
} // namespace Quor::Ferlo::Engine

// What the scene controls of every family other than lighting share: the
// attention pulse, the gesture guard, the on/off lever under the finger
// and the opening of modal bars. GUI thread only.
namespace Quor::Ferlo::Engine::Controls {

// The lighting block of the current skin; defaults without one (tests,
// start-up before the skin loads).
const Logic::LightingSubgineryColors &lightingPalette();

// The shared attention curve at a scene time: once a second it rises from
// 0 to 1 in 250 ms and falls back in 750 ms, half a period behind cycles
// that start at 0; values below 0.1 read 0.
double attentionPulse(qint64 sceneMs);
// The same at the scene clock of the current frame.
double attentionPulse();

// Gives an item made over the scene back to the shell (or deletes it
// without one).
void releaseSceneItem(QQuickItem *item);

// Whether a gesture may operate the equipment: the hardware configuration
// is off, and the equipment is valid unless needValid is false.
bool mayOperate(const MnemoControl &control, bool needValid = true);

// Whether the subginery of that index is shown alone (for labels that show
// only then); false for an index outside the subginery states or without a
// root UI control.
bool subgineryExclusive(unsigned subginery);

// An on/off lever a control pops up under a held finger. The control does
// not own the item (the scene item is its parent); release gives it back
// and a second release does nothing. A name that makes no lever leaves
// nothing open, and moves and releases then do nothing.
class OnOffLever
{
public:
    static constexpr const char *qmlName = "Classic/Common/Controls/AirOnOffTumbler";

    OnOffLever() = default;
    OnOffLever(const OnOffLever &) = delete;
    OnOffLever &operator=(const OnOffLever &) = delete;
    ~OnOffLever() { release(); }

    // The lever's starting value from an on state and its validity.
    static LeverCtrlBase::Value valueOf(bool valid, bool on);

    bool isOpen() const { return !m_item.isNull(); }
    LeverCtrlBase *item() const { return m_item; }
    // Opens the lever at pos (scene item coordinates); setIsOn goes to
    // onSet until the release. False when no lever opened.
    bool open(const MnemoControl &control, LeverCtrlBase::Value value, const QPoint &pos,
              std::function<void(bool)> onSet, const char *name = qmlName);
    // The finger moved to pos: the lever's QML function "moved".
    void moveTo(const QPoint &pos);
    void release();

private:
    QPointer<LeverCtrlBase> m_item;
    QMetaObject::Connection m_connection;
};

// An object for a bar's options, as a pointer of its class registered
// under the class name with an asterisk.
template<typename T>
QVariant barObject(T *object)
{
    qRegisterMetaType<T *>();
    return QVariant::fromValue(object);
}

// Makes a modal bar, not yet open; null when it cannot be made, logged with
// the bar's name and who asked (the QML error goes to the log before it). A
// control changes the scene for a bar only once it holds one, so a bar that
// fails leaves the scene as it was.
ModalBar *makeModalBar(const QString &name, const QVariantMap &options, const QString &requester = QString());

// The scene darkened around a full-screen bar (vignette, black background,
// navigation off), and back to the skin's look with navigation on.
void darkenSceneForBar(Mnemo &scene);
void restoreSceneAfterBar(Mnemo &scene);

// Makes and opens a modal bar; the bar belongs to the shell, so the control
// keeps no pointer to it. onClosed (when given) runs once when it closes or
// is destroyed, for as long as receiver lives. Null when no bar opened.
ModalBar *openModalBar(const QString &name, const QVariantMap &options, QObject *receiver = nullptr,
                       std::function<void()> onClosed = {});

} // namespace Quor::Ferlo::Engine::Controls
