#pragma once

#include "engine/statuscontrol.h"

#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

class QQuickItemGrabResult;

namespace Quor::Ferlo::Engine::Controls {

// A pictorial report of the lighting: a tap walks through every leaf
// location and, for each clickable lighting area of its visible models,
// frames the area with its devices highlighted and saves three pictures of
// the scene ("Location<loc>_area_<id>_0.png" plain, "_lum_0" with the
// lighting scenes page, "_sens_0" with the sensors page) into the report
// folder. One step runs every 500 ms so that the camera and the pages
// settle between pictures; the session's operReportMode is on from the tap
// until the step after the last. A tap while walking starts over.
// GUI thread only.
class OperReportControl : public StatusControl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "OperReportControl")
    // Where the pictures go; the settings' "Reports/folder", else "reports"
    // in the application's data folder. Created on a tap.
    Q_PROPERTY(QString folder READ folder WRITE setFolder)
    Q_PROPERTY(int stepsLeft READ stepsLeft)

public:
    static constexpr int stepIntervalMs = 500;

    explicit OperReportControl(QObject *parent = nullptr);
    ~OperReportControl() override;

    static QString defaultFolder();
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder) { m_folder = folder; }
    int stepsLeft() const { return int(m_steps.size()); }
    bool walking() const { return m_stepTimer.isActive(); }

public slots:
    void clicked() override;
    void doAction();

private:
    // Saves a picture of the scene item under file once the scene graph
    // has drawn it.
    void grab(QObject *scene, const QString &file);

    QString m_folder;
    std::deque<std::function<void()>> m_steps;
    QTimer m_stepTimer;
    // Grabs under way; each leaves once saved.
    QSet<QSharedPointer<QQuickItemGrabResult>> m_grabs;
};

} // namespace Quor::Ferlo::Engine::Controls
