#pragma once

#include "logic/iprojectsources.h"

#include <QJsonObject>
#include <QObject>

namespace Quor::Ferlo::Engine {

// Process-wide state shared by the QML pages: above all the project settings,
// the choice of where the next project comes from ({"type": ..., "path": ...}).
class QmlGlobal : public QObject, public Logic::IProjectSources
{
    Q_OBJECT
    Q_PROPERTY(QJsonObject projectSettings READ projectSettings WRITE setProjectSettings NOTIFY projectSettingsChanged)

public:
    explicit QmlGlobal(QObject *parent = nullptr);
    ~QmlGlobal() override;

    // The running view's object; null before the view exists.
    static QmlGlobal *instance();

    QObject *sourcesObject() override { return this; }
    QJsonObject projectSettings() const override { return m_projectSettings; }
    void setProjectSettings(const QJsonObject &settings);

public slots:
    // The project source becomes the cloud project of this code.
    void setProjectCloud(const QString &code) override;

signals:
    void projectSettingsChanged();

private:
    QJsonObject m_projectSettings;
};

} // namespace Quor::Ferlo::Engine
