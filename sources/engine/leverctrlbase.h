#pragma once

#include "engine/fadingcontrol.h"

#include <QPoint>

namespace Quor::Ferlo::Engine {

// A two-position lever (up On, down Off, or Undef with the handle in the
// middle) that scene controls pop up under the user's finger: they create it
// with createLever, place it with open, report each drag point to its QML
// function "moved", connect setIsOn and give it back with
// RootUIControl::releaseItem. A press on it shows the swipe arrows that
// match its position and locks them for the gesture.
class LeverCtrlBase : public FadingControl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "LeverCtrlBase")
    Q_PROPERTY(Quor::Ferlo::Engine::LeverCtrlBase::Value value READ value WRITE setValue NOTIFY valueChanged)

public:
    enum Value { On = 0, Off = 1, Undef = 2 };
    Q_ENUM(Value)

    explicit LeverCtrlBase(QQuickItem *parent = nullptr);
    ~LeverCtrlBase() override;

    Value value() const { return m_value; }
    void setValue(Value value);

    // Creates the lever of that QML name through the root UI control with
    // the option "value"; null when it does not load or is no lever.
    static LeverCtrlBase *createLever(const char *name, int value);
    // Places the lever so that its handle lies under point (scene coordinates).
    static void open(LeverCtrlBase *lever, const QPoint &point);

signals:
    void valueChanged();
    // Emitted by the lever's QML file when the user sets it.
    void setIsOn(bool on);

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;

private:
    Value m_value = Undef;
};

} // namespace Quor::Ferlo::Engine
