/*
 * Presents older shading devices as sets of value units that indexed variables fill, with command
 * methods beside them. A state can be reached as a unit through the interface overrides, as a
 * property for QML, or as a plain bool through the readers ending in Now. The properties are
 * CONSTANT because the unit's address stays the same for the object's lifetime, while the value
 * inside it changes. BlindObject and VeilObject share the variable index names but differ in which
 * states count towards validity.
 */
#pragma once

#include "logic/entities/engineryobject.h"
#include "logic/entities/shading/variablechannels.h"
#include "zenkot/units/jifrlshading.h"

namespace Quor::Ferlo::Logic::Entities {

// A blind of the older generation: travel (closeness level, growing towards
// closed) and slat rotation as boolean states and two integer positions,
// all from indexed variables; commands go out as bool variables. Valid once
// every boolean state is.
class BlindObject : public VariableChannels<EngineryObjTemplate<Bam::Attributes, void>>,
                    public Zenkot::JIFRLMotionEngineOld,
                    public Zenkot::JIFRLRotationEngineOld
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLMotionEngineOld Quor::Ferlo::Zenkot::JIFRLRotationEngineOld)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isOpening READ isOpening CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isOpened READ isOpened CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isClosing READ isClosing CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isClosed READ isClosed CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isStopped READ isStopped CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *closenessLevel READ closenessLevel CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isRotatingMinus READ isRotatingMinus CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isRotatedMinus READ isRotatedMinus CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isRotatingPlus READ isRotatingPlus CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isRotatedPlus READ isRotatedPlus CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isRotationStopped READ isRotationStopped CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *rotationAngle READ rotationAngle CONSTANT)

public:
    // Subscribes by itself and locks the variable mutex to do so. A caller that already holds that
    // mutex would deadlock here unless the mutex is recursive.
    BlindObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~BlindObject() override;

    // The command methods write true to their variable and return at once without waiting for
    // movement. Nothing in this class writes the variable back to false.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // Stops the travel, then the slats: two variables, also at rest.
    Q_INVOKABLE void stop();
    // Rotation has command variables of its own, so turning the slats sends nothing to the travel
    // variables.
    Q_INVOKABLE void rotateMinus();
    Q_INVOKABLE void rotatePlus();

    // The readers ending in Now take the unit's value at the moment of the call; the same names
    // without Now return the unit itself, for callers that want to keep hold of it.
    bool isOpeningNow() const { return isTrue(m_opening); }
    bool isOpenedNow() const { return isTrue(m_opened); }
    bool isClosingNow() const { return isTrue(m_closing); }
    bool isClosedNow() const { return isTrue(m_closed); }
    // Speaks for the travel alone: the slats have their own flag, so this can be true while
    // isMoving() is true because of a rotation.
    bool isStoppedNow() const { return isTrue(m_stopped); }
    bool isRotatingMinusNow() const { return isTrue(m_rotatingMinus); }
    bool isRotatedMinusNow() const { return isTrue(m_rotatedMinus); }
    bool isRotatingPlusNow() const { return isTrue(m_rotatingPlus); }
    bool isRotatedPlusNow() const { return isTrue(m_rotatedPlus); }
    bool isRotationStoppedNow() const { return isTrue(m_rotationStopped); }
    // Travelling or turning, either way.
    Q_INVOKABLE bool isMoving() const;

    // The overrides return addresses of members. The object keeps ownership, so callers must not
    // delete a unit or use it after the object is gone.
    Zenkot::FRLFUnit<bool, 1> *isOpening() override { return &m_opening; }
    Zenkot::FRLFUnit<bool, 1> *isOpened() override { return &m_opened; }
    Zenkot::FRLFUnit<bool, 1> *isClosing() override { return &m_closing; }
    Zenkot::FRLFUnit<bool, 1> *isClosed() override { return &m_closed; }
    Zenkot::FRLFUnit<bool, 1> *isStopped() override { return &m_stopped; }
    // Carries no validity flag when bound, so it does not hold the object back: with the ten
    // boolean states received and this level still outstanding, the blind already counts as valid.
    Zenkot::FRLFUnit<int, 1> *closenessLevel() override { return &m_level; }
    Zenkot::FRLFUnit<bool, 1> *isRotatingMinus() override { return &m_rotatingMinus; }
    Zenkot::FRLFUnit<bool, 1> *isRotatedMinus() override { return &m_rotatedMinus; }
    Zenkot::FRLFUnit<bool, 1> *isRotatingPlus() override { return &m_rotatingPlus; }
    Zenkot::FRLFUnit<bool, 1> *isRotatedPlus() override { return &m_rotatedPlus; }
    Zenkot::FRLFUnit<bool, 1> *isRotationStopped() override { return &m_rotationStopped; }
    Zenkot::FRLFUnit<int, 1> *rotationAngle() override { return &m_angle; }

private:
    // A unit added here also needs its addFlag or addNumber call in the constructor, placed before
    // subscribe(), as well as an accessor and a property if QML is to see it.
    Zenkot::FRLFUnit<bool, 1> m_opening;
    Zenkot::FRLFUnit<bool, 1> m_opened;
    Zenkot::FRLFUnit<bool, 1> m_closing;
    Zenkot::FRLFUnit<bool, 1> m_closed;
    Zenkot::FRLFUnit<bool, 1> m_stopped;
    Zenkot::FRLFUnit<int, 1> m_level;
    Zenkot::FRLFUnit<bool, 1> m_rotatingMinus;
    Zenkot::FRLFUnit<bool, 1> m_rotatedMinus;
    Zenkot::FRLFUnit<bool, 1> m_rotatingPlus;
    Zenkot::FRLFUnit<bool, 1> m_rotatedPlus;
    Zenkot::FRLFUnit<bool, 1> m_rotationStopped;
    // Like the level, bound as a number and left out of validity.
    Zenkot::FRLFUnit<int, 1> m_angle;
};

// Shading of the older generation that only travels. Valid once the
// opening, closing and stopped states are; the arrived states and the level
// do not count.
class VeilObject : public VariableChannels<EngineryObjTemplate<Bam::Attributes, void>>,
                   public Zenkot::JIFRLMotionEngineOld
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLMotionEngineOld)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isOpening READ isOpening CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isOpened READ isOpened CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isClosing READ isClosing CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isClosed READ isClosed CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isStopped READ isStopped CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *closenessLevel READ closenessLevel CONSTANT)

public:
    // CurtainObject and ShutterObject inherit this constructor through using declarations, so a
    // change to its parameters changes theirs too.
    VeilObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~VeilObject() override;

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // One variable is enough here, since there are no slats to halt.
    Q_INVOKABLE void stop();

    bool isOpeningNow() const { return isTrue(m_opening); }
    // May be read while the object is valid but this state has not arrived yet, because the
    // arrived states are not waited for.
    bool isOpenedNow() const { return isTrue(m_opened); }
    bool isClosingNow() const { return isTrue(m_closing); }
    bool isClosedNow() const { return isTrue(m_closed); }
    bool isStoppedNow() const { return isTrue(m_stopped); }
    // Looks at the two travel flags alone; having arrived or stopped plays no part in the result.
    Q_INVOKABLE bool isMoving() const { return isOpeningNow() || isClosingNow(); }

    // Same ownership as in the blind: the pointers stay valid as long as this object does.
    Zenkot::FRLFUnit<bool, 1> *isOpening() override { return &m_opening; }
    Zenkot::FRLFUnit<bool, 1> *isOpened() override { return &m_opened; }
    Zenkot::FRLFUnit<bool, 1> *isClosing() override { return &m_closing; }
    Zenkot::FRLFUnit<bool, 1> *isClosed() override { return &m_closed; }
    Zenkot::FRLFUnit<bool, 1> *isStopped() override { return &m_stopped; }
    Zenkot::FRLFUnit<int, 1> *closenessLevel() override { return &m_level; }

private:
    // Bound to the same index names as the blind's travel units; of the flags here, opening,
    // closing and stopped decide validity.
    Zenkot::FRLFUnit<bool, 1> m_opening;
    Zenkot::FRLFUnit<bool, 1> m_opened;
    Zenkot::FRLFUnit<bool, 1> m_closing;
    Zenkot::FRLFUnit<bool, 1> m_closed;
    Zenkot::FRLFUnit<bool, 1> m_stopped;
    Zenkot::FRLFUnit<int, 1> m_level;
};

// Curtains and shutters are veils; only their class and enginery type tell
// them apart (QML and meta-casts see the veil).
class CurtainObject : public VeilObject
{
public:
    // Without Q_OBJECT the class shares the veil's staticMetaObject, so this constant is what
    // gives it a name of its own.
    static constexpr const char *className = "CurtainObject";
    using VeilObject::VeilObject;
};

class ShutterObject : public VeilObject
{
public:
    // Has to differ from the curtain's name, as the meta-object cannot tell the two apart.
    static constexpr const char *className = "ShutterObject";
    using VeilObject::VeilObject;
};

} // namespace Quor::Ferlo::Logic::Entities
