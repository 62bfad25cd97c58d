#pragma once

#include "zenkot/protocolenums.h"

#include <QObject>
#include <QString>

namespace Quor::Ferlo::Logic::Entities {

// One regulation profile of a lighting area as a value QML can hold: how the
// area tunes itself and whether its two scenes are in use. The area object
// makes none: its profiles reach QML as the JSON object of its "profiles"
// channel.
class LightingAreaProfile : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "LightingAreaProfile")
    Q_PROPERTY(Quor::Ferlo::Zenkot::TuningType::Enum tuningType READ tuningType NOTIFY tuningTypeChanged)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isScene1 READ isScene1 NOTIFY isScene1Changed)
    Q_PROPERTY(bool isScene2 READ isScene2 NOTIFY isScene2Changed)

public:
    explicit LightingAreaProfile(QObject *parent = nullptr);

    Zenkot::TuningType::Enum tuningType() const { return m_tuningType; }
    QString name() const { return m_name; }
    bool isScene1() const { return m_isScene1; }
    bool isScene2() const { return m_isScene2; }

    // Each emits its change signal only when the value differs.
    void setTuningType(Zenkot::TuningType::Enum type);
    void setIsScene1(bool on);
    void setIsScene2(bool on);
    // The name is fixed for QML: no signal.
    void setName(const QString &name) { m_name = name; }

signals:
    void tuningTypeChanged();
    void isScene1Changed();
    void isScene2Changed();

private:
    Zenkot::TuningType::Enum m_tuningType = Zenkot::TuningType::Combo;
    QString m_name;
    bool m_isScene1 = false;
    bool m_isScene2 = false;
};

} // namespace Quor::Ferlo::Logic::Entities
