#include "engine/qmlglobal.h"

namespace Quor::Ferlo::Engine {

namespace {
QmlGlobal *s_instance = nullptr;
}

QmlGlobal::QmlGlobal(QObject *parent)
    : QObject(parent)
{
    s_instance = this;
}

QmlGlobal::~QmlGlobal()
{
    if (s_instance == this)
        s_instance = nullptr;
}

QmlGlobal *QmlGlobal::instance()
{
    return s_instance;
}

void QmlGlobal::setProjectSettings(const QJsonObject &settings)
{
    m_projectSettings = settings;
    emit projectSettingsChanged();
}

void QmlGlobal::setProjectCloud(const QString &code)
{
    setProjectSettings(QJsonObject{{"type", "cloud"}, {"path", code}});
}

} // namespace Quor::Ferlo::Engine
