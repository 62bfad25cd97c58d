#pragma once

#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

namespace Quor::Ferlo::Engine {
class Mnemo;
class MnemoControl;
} // namespace Quor::Ferlo::Engine

// How lamp and sensor controls open their QML: the level slider under the
// finger, a bar that frames the lamp (and gives the scene back when it
// closes), or a plain bar. GUI thread only.
namespace Quor::Ferlo::Engine::Controls {

// The gesture has decided: the swipe hints fade out.
void fadeSwipeHints();
// The entity inspector of the device (or the configurator's login first).
void openInspector(int devId);

// The level slider a long press opens. The control does not own the item:
// the scene item is its parent, and release() hands it back.
class LevelSlider
{
public:
    LevelSlider() = default;
    LevelSlider(const LevelSlider &) = delete;
    LevelSlider &operator=(const LevelSlider &) = delete;
    ~LevelSlider() { release(); }

    static constexpr const char *qmlName = "Classic/Subginery/Lighting/Controls/DimmingSlider";

    bool isOpen() const { return !m_item.isNull(); }
    QQuickItem *item() const { return m_item; }
    // Opens at pos (scene item coordinates) driving dimmer; nothing opens
    // when the item cannot be made.
    void open(const MnemoControl &control, const QVariant &dimmer, const QPoint &pos);
    // The finger moved to pos (scene item coordinates).
    void moveTo(const MnemoControl &control, const QPoint &pos);
    // Whether the user moved the value, and the value (0 when unreadable).
    bool changed() const;
    uint value() const;
    void release();

private:
    QPointer<QQuickItem> m_item;
};

// A bar for the control's lamp with the lamp alone highlighted and framed;
// when the bar closes, or cannot be made, the scene's highlight set and
// camera go back to where they were. False when no bar opened.
bool openFocusedBar(MnemoControl &control, const QString &name, const QVariantMap &options);
// A bar without anything else. False when no bar opened.
bool openPlainBar(const QString &name, const QVariantMap &options);

} // namespace Quor::Ferlo::Engine::Controls
