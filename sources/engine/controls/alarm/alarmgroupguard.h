#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Quor::Ferlo::Bam {
class Root;
}

namespace Quor::Ferlo::Engine::Controls {

// The alarm group side bar's arming: a button opens the PIN pad with this
// object as its control, and a PIN the project accepts (the same check and
// throttle as the intruder markers) writes the group guard, which arms or
// disarms every intruder sensor of the group. The PIN is never compared in
// QML.
class AlarmGroupGuard : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "AlarmGroupGuard")
    // The alarm group (an AlarmObject); anything else arms nothing.
    Q_PROPERTY(QObject *group READ group WRITE setGroup NOTIFY groupChanged)
    // What a matching PIN writes: true arms, false disarms.
    Q_PROPERTY(bool arm READ arm WRITE setArm NOTIFY armChanged)

public:
    explicit AlarmGroupGuard(QObject *parent = nullptr);

    QObject *group() const { return m_group; }
    void setGroup(QObject *group);
    bool arm() const { return m_arm; }
    void setArm(bool arm);

    // Opens the PIN pad for arming (true) or disarming; false when no pad
    // opened (no alarm group, or the bar could not be made).
    Q_INVOKABLE bool openPad(bool arm);
    // The pad's submit, against the session's project.
    Q_INVOKABLE bool checkPin(const QString &pin);
    // How long the pad must still wait before an entry is checked (ms).
    Q_INVOKABLE int pinWaitMs() const;
    // The same against the given project.
    bool checkPinOf(const Bam::Root *root, const QString &pin);

signals:
    void groupChanged();
    void armChanged();

private:
    QPointer<QObject> m_group;
    bool m_arm = true;
};

} // namespace Quor::Ferlo::Engine::Controls
