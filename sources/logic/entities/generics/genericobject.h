#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/engineryobject.h"
#include "zenkot/units/jifrlgeneric.h"

#include <QMutexLocker>
#include <QVariant>

#include <vector>

namespace Quor::Ferlo::Logic::Entities {

// The descriptor's surfaces as the scene takes them: an unset colour stays
// invalid, an unset flag null.
std::vector<Zenkot::GenericSurface> surfacesOf(const Bam::GenericDesc &desc);

// A value written from QML as the command unit's type. A type that cannot
// become T is refused silently; a conversion that fails (text that is no
// number) is refused with one warning naming the unit.
template<typename T>
bool commandValue(const QVariant &argument, int classId, T &value)
{
    if (!argument.canConvert<T>())
        return false;
    if (argument.userType() == qMetaTypeId<T>()) {
        value = argument.value<T>();
        return true;
    }
    QVariant converted(argument);
    if (!converted.convert(qMetaTypeId<T>())) {
        qWarning("Generic command to %d not sent: %s does not convert to %s", classId, argument.typeName(),
                 QMetaType::typeName(qMetaTypeId<T>()));
        return false;
    }
    value = converted.value<T>();
    return true;
}

// What every generic object offers the scene and QML: the title and the
// surfaces channels and the descriptor's label flag and surfaces.
class IGenericObject : public Zenkot::JIFRLGeneric
{
public:
    Zenkot::FRLFUnit<QString, 1> *title() override { return &m_title; }
    Zenkot::FRLSurfacesFUnit *surfaces() override { return &m_surfaces; }
    virtual bool hideLabel() const = 0;
    virtual std::vector<Zenkot::GenericSurface> surfacesParams() const = 0;

protected:
    Zenkot::FRLFUnit<QString, 1> m_title;
    Zenkot::FRLSurfacesFUnit m_surfaces;
};

// The QObject side of every generic object, so that QML reads the title,
// the surfaces and the label flag of any kind, its own meta-object or not.
class GenericEngineryObject : public EngineryObject, public IGenericObject
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *title READ title CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *surfaces READ surfaces CONSTANT)
    Q_PROPERTY(bool hideLabel READ hideLabel CONSTANT)

public:
    using EngineryObject::EngineryObject;
};

// The base of the generic kinds: T is the kind's attributes record (a
// default one when the enginery carries none), kind the kind's class id
// (title kind + 1, surfaces kind + 2). The kind's constructor adds its units
// with addUnit, its command unit with setCommand, then calls
// subscribeFirst(). Units register in the order they were added.
template<typename T, typename V>
class GGenericObject : public AttributedShell<GenericEngineryObject, T>
{
public:
    using ValueType = V;

    GGenericObject(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                   Synchronizer::IKiroManager *session, int kind)
        : AttributedShell<GenericEngineryObject, T>(record, providers, session)
    {
        addUnit(this->m_title, kind + 1);
        addUnit(this->m_surfaces, kind + 2);
        QObject::connect(&this->m_title, &IStoredChannel::permanent, &this->m_title, [this] { titleFallback(); },
                         Qt::DirectConnection);
        titleFallback();
    }
    ~GGenericObject() override { this->dropUsers(); }

    // The descriptor: the record's attributes, or the default when it has none.
    const T &desc() const { return this->attributes() ? *this->attributes() : defaultDesc(); }

    bool hideLabel() const override { return desc().hideLabel ? desc().hideLabel->value : false; }
    std::vector<Zenkot::GenericSurface> surfacesParams() const override { return surfacesOf(desc()); }

    int subscribe() override
    {
        const int count = AttributedShell<GenericEngineryObject, T>::subscribe();
        if (count == 1) {
            for (const Unit &unit : qAsConst(m_units))
                this->registerReader(unit.classId, unit.reader);
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = AttributedShell<GenericEngineryObject, T>::unsubscribe();
        // By class id only: the kind's units may be gone (this destructor).
        if (count == 0) {
            for (const Unit &unit : qAsConst(m_units))
                this->unregisterReader(unit.classId);
        }
        return count;
    }

protected:
    template<typename U>
    void addUnit(U &unit, int classId)
    {
        unit.setClassId(classId);
        unit.setParent(this);
        m_units.append({classId, &unit});
    }

    // The command unit: valid from the start or only once the controller
    // reported a valid value, and what a QML write of its value does.
    template<typename U>
    void setCommand(U &unit, bool initiallyValid, IStoredChannelProp::Setter setter)
    {
        this->insertValidity(unit.classId());
        this->setValid(unit.classId(), initiallyValid);
        unit.setSetter(std::move(setter));
        QObject::connect(
            &unit, &IStoredChannel::permanent, &unit,
            [this, &unit] { this->setValid(unit.classId(), unit.storedValue()->isValid()); },
            Qt::DirectConnection);
    }

    // Shows value (the project's) while the unit holds nothing reported.
    template<typename U, typename X>
    static void showWhileEmpty(U &unit, const X &value)
    {
        if (!unit.stored().isEmpty())
            return;
        unit.stored().value = value;
        unit.updateProps();
    }

    void subscribeFirst()
    {
        QMutexLocker lock(this->variableMutex());
        this->subscribe();
    }

private:
    struct Unit
    {
        int classId;
        Zenkot::JIItemReader *reader;
    };

    static const T &defaultDesc()
    {
        static const T instance;
        return instance;
    }

    // A reported title (even an empty one) stays; until then the project's.
    void titleFallback()
    {
        if (!desc().title.isEmpty())
            showWhileEmpty(this->m_title, desc().title);
    }

    QVector<Unit> m_units;
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::IGenericObject, "IGenericObject")
