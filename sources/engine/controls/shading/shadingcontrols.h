#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/shading/blindobject.h"
#include "logic/entities/shading/olderobjects.h"
#include "logic/entities/shading/veilobject.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

namespace Quor::Ferlo::Engine::Controls {

// The roll's alpha while the shade moves: a 2 s triangle between 0.1 and
// 1.0, opaque 1 s into each period.
double motionPulse(qint64 sceneMs);

// A raw value in hundredths as a whole number, halves upwards (-2.5 gives
// -2); 0 when the value is no number.
int wholeOfHundredths(const QVariant &raw);

// The lever a shading control opens under a held finger ("object" is its
// only option). The scene item is its parent; the control holds it weakly
// and gives it back on release.
class ShadingLever
{
public:
    static constexpr const char *oneAxis = "Classic/Common/Controls/ShutterCtrl1Dim";
    static constexpr const char *twoAxes = "Classic/Common/Controls/ShutterCtrl2Dim";

    ShadingLever() = default;
    ShadingLever(const ShadingLever &) = delete;
    ShadingLever &operator=(const ShadingLever &) = delete;
    // A control that goes away takes its lever along: nothing would ever
    // release it otherwise.
    ~ShadingLever() { release(); }

    bool isOpen() const { return !m_item.isNull(); }
    QQuickItem *item() const { return m_item; }
    // Whether the user has already sent an action through it.
    bool changed() const;
    // Releases a lever still open, then opens one centred on pos (scene item
    // coordinates). False when the shell made no lever.
    bool open(const MnemoControl &control, const char *name, const QVariant &object, const QPoint &pos);
    // The finger moved to pos (scene item coordinates).
    void moveTo(const MnemoControl &control, const QPoint &pos);
    // No command goes out: a movement the lever started goes on.
    void release();

private:
    QPointer<QQuickItem> m_item;
};

// Frame, roll and click colours of one shade kind.
struct ShadeColours
{
    QColor frame;
    QColor roll;
    QColor click;
};

// What both generations share: parts F, R (drawn, depth written) and C,
// a tap that stops whatever the validity, the lever under a held finger on
// valid equipment, and the colours: invalid blinks, moving pulses, still
// shows the generation's alpha. The configuration state is not consulted.
class ShadeControl : public MnemoControl
{
    Q_OBJECT

public:
    using MnemoControl::MnemoControl;

    void tap(int part) override;
    void hold(int part, const QPoint &pos) override;
    void dragTo(const QPoint &pos) override;
    void release() override;

    const ShadingLever &lever() const { return m_lever; }

public slots:
    void updateColors() override;

protected:
    void setupParts() override;

    virtual void stopShade() = 0;
    virtual const char *leverName() const = 0;
    virtual QVariant leverObject() const = 0;
    virtual bool isMoving() const = 0;
    virtual double stillAlpha() const = 0;
    virtual ShadeColours colours() const = 0;

    // Parts F, R and C in the lighting invalid colour fading in every 1.5 s;
    // keeps the control changed.
    void blinkInvalid();
    void setPartColors(double rollAlpha);

    ShadingLever m_lever;
};

// Newer generation: colours from the skin's shading set, still alpha from
// the level (times the slat angle for blinds), and a long press on an
// unused lever swaps it for the shading bar.
class ShadingControl : public ShadeControl
{
    Q_OBJECT

public:
    static constexpr const char *barName = "Classic/Subginery/Shading/ShadingModalBar";

    using ShadeControl::ShadeControl;

    void longPress(int part, const QPoint &pos) override;

protected:
    ShadeColours colours() const override;
};

template<typename T>
class ShadingControlTemplate : public ShadingControl
{
public:
    using ShadingControl::ShadingControl;

    T *equipment() const { return static_cast<T *>(MnemoControl::equipment()); }

protected:
    void stopShade() override { equipment()->stop(); }
    QVariant leverObject() const override;
    bool isMoving() const override { return equipment()->isMoving(); }
};

class BlindControl_ : public ShadingControlTemplate<Logic::Entities::BlindObject_>
{
    Q_OBJECT

public:
    using ShadingControlTemplate::ShadingControlTemplate;

protected:
    const char *leverName() const override { return ShadingLever::twoAxes; }
    double stillAlpha() const override;
};

class CurtainControl_ : public ShadingControlTemplate<Logic::Entities::CurtainObject_>
{
    Q_OBJECT

public:
    using ShadingControlTemplate::ShadingControlTemplate;

protected:
    const char *leverName() const override { return ShadingLever::oneAxis; }
    double stillAlpha() const override;
};

class ShutterControl_ : public ShadingControlTemplate<Logic::Entities::ShutterObject_>
{
    Q_OBJECT

public:
    using ShadingControlTemplate::ShadingControlTemplate;

protected:
    const char *leverName() const override { return ShadingLever::oneAxis; }
    double stillAlpha() const override;
};

// Older generation: colours from the skin's mechanic set, the roll opaque
// when closed and clear otherwise, no long-press action.
class MechControl : public ShadeControl
{
    Q_OBJECT

public:
    using ShadeControl::ShadeControl;

protected:
    ShadeColours colours() const override;
};

// T is the object class the lever and the colours see (curtains and
// shutters as their common veil).
template<typename T>
class MechControlTemplate : public MechControl
{
public:
    using MechControl::MechControl;

    T *equipment() const { return static_cast<T *>(MnemoControl::equipment()); }

protected:
    void stopShade() override { equipment()->stop(); }
    QVariant leverObject() const override;
    bool isMoving() const override { return equipment()->isMoving(); }
    double stillAlpha() const override { return equipment()->isClosedNow() ? 1.0 : 0.0; }
};

class BlindControl : public MechControlTemplate<Logic::Entities::BlindObject>
{
    Q_OBJECT

public:
    using MechControlTemplate::MechControlTemplate;

protected:
    const char *leverName() const override { return ShadingLever::twoAxes; }
};

class CurtainControl : public MechControlTemplate<Logic::Entities::VeilObject>
{
    Q_OBJECT

public:
    using MechControlTemplate::MechControlTemplate;

protected:
    const char *leverName() const override { return ShadingLever::oneAxis; }
};

class ShutterControl : public MechControlTemplate<Logic::Entities::VeilObject>
{
    Q_OBJECT

public:
    using MechControlTemplate::MechControlTemplate;

protected:
    const char *leverName() const override { return ShadingLever::oneAxis; }
};

} // namespace Quor::Ferlo::Engine::Controls
