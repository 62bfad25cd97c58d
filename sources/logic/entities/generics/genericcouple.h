#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/enginerycouple.h"
#include "synchronizer/ikiromanager.h"
#include "zenkot/itemfactories.h"
#include "zenkot/units/jilbkgeneric.h"
#include "zenkot/units/lbkinstances.h"

#include <QMutexLocker>

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

// What the demo plays where the project leaves a portal or a dashboard
// without a url: a demo cloud project in the application's own scheme, and a
// web site.
namespace GenericDemo {
inline const QString portalLink = QStringLiteral("pavik://loadproject?cloudCode=602913580404");
inline const QString dashboardAddress = QStringLiteral("https://example.org/");
} // namespace GenericDemo

// A JSON value unit that hands every set item to its owner, after taking
// its value unless the owner reads the item itself (a command that is no
// value of the unit).
class NoticingJsonFUnit : public Zenkot::LbkFUnit<QJsonValue>
{
public:
    using Notice = std::function<void(const Zenkot::SynItem &)>;
    void setNotice(Notice notice, bool takesValue = true)
    {
        m_notice = std::move(notice);
        m_takesValue = takesValue;
    }
    void set(const Zenkot::SynItem &item) override
    {
        if (m_takesValue)
            LbkFUnit<QJsonValue>::set(item);
        if (m_notice)
            m_notice(item);
    }

private:
    Notice m_notice;
    bool m_takesValue = true;
};

// The device side of every generic kind: the title (always empty: the
// client shows the project's) and the surface, which the protocol may read
// but never set or reset; the surface answers nothing at all.
class IJenericCouple : public Zenkot::JILbkGeneric
{
public:
    QString title() const override { return m_title.value; }
    QGenericSurface surfaces() const override { return m_surface.value; }
    virtual bool hideLabel() const = 0;

protected:
    Zenkot::LbkFUnit<QString> m_title;
    Zenkot::LbkFUnit<QGenericSurface> m_surface;
};

// The base of the generic couples: T the kind's attributes record (a default
// one when the enginery has none), kind its class id. The kind's
// constructor adds its units with addUnit and calls subscribeFirst().
// Generic couples do not follow their group's switching.
template<typename T, typename V>
class GGenericCouple : public EngineryCplTemplate<T, V>, public IJenericCouple
{
public:
    GGenericCouple(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                   Synchronizer::IKiroManager *session, int kind)
        : EngineryCplTemplate<T, V>(record, providers, session)
    {
        const Zenkot::LbkActionSet readOnly{Zenkot::Action::set, Zenkot::Action::reset};
        m_title.addActionFilter(readOnly);
        m_surface.addActionFilter(readOnly);
        m_surface.value = QGenericSurface();
        m_surface.setReplyMode(2);
        addUnit(m_title, kind + 1);
        addUnit(m_surface, kind + 2);
    }
    ~GGenericCouple() override { this->dropUsers(); }

    const T &desc() const { return this->attributes() ? *this->attributes() : defaultDesc(); }
    bool hideLabel() const override { return desc().hideLabel ? desc().hideLabel->value : false; }

    void switchState(bool, bool, const QUuid &) override {}
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    int subscribe() override
    {
        const int count = EngineryCplTemplate<T, V>::subscribe();
        if (count == 1) {
            for (const Unit &unit : qAsConst(m_units))
                this->registerReader(unit.classId, unit.reader);
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = EngineryCplTemplate<T, V>::unsubscribe();
        if (count == 0) {
            for (const Unit &unit : qAsConst(m_units))
                this->unregisterReader(unit.classId);
        }
        return count;
    }

protected:
    // A unit answering through the session, in registration order.
    void addUnit(Zenkot::LbkFUnitBase &unit, int classId)
    {
        unit.setClassId(classId);
        unit.setWriter(this->session());
        unit.setParent(this);
        m_units.append({classId, &unit});
    }

    // The present value of a unit for the initial state, without path.
    template<typename X>
    Zenkot::SynItem *stateItem(int classId, const X &value) const
    {
        return Zenkot::makeStateItem<X>(value, this->address(classId, false));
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

    QVector<Unit> m_units;
};

} // namespace Quor::Ferlo::Logic::Entities
