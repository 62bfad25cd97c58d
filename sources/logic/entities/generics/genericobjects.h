#pragma once

#include "logic/entities/generics/genericobject.h"
#include "zenkot/units/jifrllighting.h"

#include <QColor>
#include <QJsonValue>
#include <QString>

#include <vector>

namespace Quor::Ferlo::Logic::Entities {

// Caption and colour of one state of a button; empty and invalid when the
// project gives none.
class ButtonParams
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "ButtonParams")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)

public:
    QString title;
    QColor color;
};

// One mode of a selector. An unset index reads 4294967295 (the unsigned
// index widened), never -1.
class ModeParams
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "ModeParams")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qlonglong index MEMBER index CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)

public:
    QString name;
    qlonglong index = 0;
    QString title;
    QColor color;
};

// One form of an editor: the key it writes and how it is shown.
class FormsParams
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "FormsParams")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qlonglong index MEMBER index CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(bool loggable MEMBER loggable CONSTANT)
    Q_PROPERTY(bool confirmable MEMBER confirmable CONSTANT)

public:
    QString name;
    qlonglong index = 0;
    QString title;
    QColor color;
    bool loggable = false;
    bool confirmable = false;
};

// The regulator slider's range from the project: NaN (and -1 decimals)
// where the project says nothing, and the slider keeps its own.
class RegulatorParams
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "RegulatorParams")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(double min MEMBER min CONSTANT)
    Q_PROPERTY(double max MEMBER max CONSTANT)
    Q_PROPERTY(double step MEMBER step CONSTANT)
    Q_PROPERTY(double base MEMBER base CONSTANT)
    Q_PROPERTY(short precision MEMBER precision CONSTANT)

public:
    double min;
    double max;
    double step;
    double base;
    short precision = -1;
};

// A two-state switch with the project's captions and colours per state.
class ButtonObject : public GGenericObject<Bam::ButtonAttributes, void>, public Zenkot::JIFRLOn
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ButtonObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLOn)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::ButtonParams onParams READ onParams CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::ButtonParams offParams READ offParams CONSTANT)

public:
    ButtonObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }
    ButtonParams onParams() const;
    ButtonParams offParams() const;

private:
    Zenkot::FRLFUnit<bool, 1> m_on;
};

// One of the project's named modes; any mode text is sent and shown.
class SelectorObject : public GGenericObject<Bam::SelectorAttributes, void>, public Zenkot::JIFRLGenericSelector
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "SelectorObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLGenericSelector)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *mode READ mode CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::ModeParams> modesParams READ modesParams CONSTANT)

public:
    SelectorObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    Zenkot::FRLFUnit<QString, 1> *mode() override { return &m_mode; }
    std::vector<ModeParams> modesParams() const;

private:
    Zenkot::FRLFUnit<QString, 1> m_mode;
};

// Keyed JSON values edited through the project's forms: a write goes to the
// key in target, and the forms channel collects what the controller reports
// per key.
class EditorObject : public GGenericObject<Bam::EditorAttributes, void>, public Zenkot::JIFRLGenericEditor
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "EditorObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLGenericEditor)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *forms READ forms CONSTANT)
    Q_PROPERTY(QString target READ target WRITE setTarget)

public:
    EditorObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    Zenkot::FRLNamedValuesFUnit *forms() override { return &m_forms; }
    QString target() const { return m_target; }
    void setTarget(const QString &target);
    Q_INVOKABLE std::vector<Quor::Ferlo::Logic::Entities::FormsParams> formsParams() const;

    // Sets the target (also when nothing is sent), then writes the value.
    Q_INVOKABLE void write(const QString &key, const QJsonValue &value);

private:
    Zenkot::FRLNamedValuesFUnit m_forms;
    QString m_target;
};

// A numeric level set on a slider; sent as written, without range or step.
class RegulatorObject : public GGenericObject<Bam::RegulatorAttributes, void>,
                        public Zenkot::JIFRLGenericRegulator
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "RegulatorObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLGenericRegulator)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *level READ level CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::RegulatorParams params READ params CONSTANT)

public:
    RegulatorObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    Zenkot::FRLFUnit<double, 1> *level() override { return &m_level; }
    RegulatorParams params() const;

private:
    Zenkot::FRLFUnit<double, 1> m_level;
};

// The meta-types QML needs to read the generic objects' values.
void registerGenericMetaTypes();

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::ButtonParams)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::ModeParams)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::FormsParams)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::RegulatorParams)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::ModeParams>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::FormsParams>)
