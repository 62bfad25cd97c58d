#pragma once

#include <QJsonObject>
#include <QString>

class QObject;

namespace Quor::Ferlo::Logic {

// The keeper of the project-source record as the UI session sees it. The UI
// shell implements it (QmlGlobal); the session sits below the shell, so it
// knows the keeper only through this interface.
class IProjectSources
{
public:
    virtual ~IProjectSources() = default;

    // The object that emits projectSettingsChanged() whenever the record is replaced.
    virtual QObject *sourcesObject() = 0;
    // The current project-source record.
    virtual QJsonObject projectSettings() const = 0;
    // The record becomes the cloud project of this code.
    virtual void setProjectCloud(const QString &code) = 0;
};

} // namespace Quor::Ferlo::Logic
