#pragma once

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <vector>

namespace Quor::Ferlo::Bam {
class AlarmParams;
class Enginery;
} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo::Zenkot {
class FRLGroupAlertFUnit;
}

namespace Quor::Ferlo::Logic::Entities {

// One alarm an indicator can raise, as the project describes it.
class AlarmParams
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "AlarmParams")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qlonglong index MEMBER index CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(bool labelable MEMBER labelable CONSTANT)
    Q_PROPERTY(bool confirmable MEMBER confirmable CONSTANT)
    Q_PROPERTY(uint level MEMBER level CONSTANT)

public:
    AlarmParams() = default;
    // Absent values: index 4294967295, flags false, level 0.
    explicit AlarmParams(const Bam::AlarmParams &record);

    QString name;
    qlonglong index = 4294967295LL;
    QString title; // null when the project gives none
    QColor color;
    bool labelable = false;
    bool confirmable = false;
    uint level = 0;
};

// The alarm parameters of an enginery record's indicator attributes, in
// list order (none without such attributes).
std::vector<AlarmParams> alarmParamsOf(const Bam::Enginery &record);

// What the alarms map reads of an indicator: its alarm parameters and the
// unit that keeps its named alert states.
class IAlarmsMapSource
{
public:
    virtual ~IAlarmsMapSource() = default;
    virtual std::vector<AlarmParams> alarmsParams() const = 0;
    virtual Zenkot::FRLGroupAlertFUnit *alarmsUnit() = 0;
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::AlarmParams)
