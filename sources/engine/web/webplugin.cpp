#include "engine/web/privatewebprofile.h"

#include <QQmlExtensionPlugin>
#include <QtQml>

namespace Quor::Ferlo::Web {

// The QML module "Ferlo.Web": loaded by the first page that imports it,
// after the web engine's own module, so that the program itself never links
// the web engine (whose library would make its own shared OpenGL context in
// the application's constructor, see main/sharedglcontext.h).
class WebPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char *uri) override
    {
        qmlRegisterType<PrivateWebProfile>(uri, 1, 0, "PrivateWebProfile");
    }
};

} // namespace Quor::Ferlo::Web

#include "webplugin.moc"
