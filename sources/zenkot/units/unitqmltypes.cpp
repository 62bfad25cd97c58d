/*
 * Makes unit types known to the QML engine under one module name; it has to run before a QML
 * document that imports the module is loaded.
 */
#include "zenkot/units/unitqmltypes.h"

#include "zenkot/units/storedchannel.h"
#include "zenkot/units/storedrecords.h"
#include "zenkot/units/storetype.h"

#include <QQmlEngine>

namespace Quor::Ferlo::Zenkot {

void registerUnitQmlTypes()
{
    const char *const uri = "Ferlo";
    // A gadget is no QObject, so its meta-object is registered in place of the class.
    qmlRegisterUncreatableMetaObject(StoreType::staticMetaObject, uri, 1, 0, "StoreType", QString());
    qmlRegisterUncreatableType<IStoredChannelProp>(uri, 1, 0, "IStoredChannelProp", QString());
    qmlRegisterUncreatableType<IStoredChannelPropInc>(uri, 1, 0, "IStoredChannelPropInc", QString());
    // Entries of the named-value and alarm lists: QML reads them, never makes them.
    qmlRegisterUncreatableMetaObject(NamedAlert::staticMetaObject, uri, 1, 0, "NamedAlert", QString());
    qmlRegisterUncreatableMetaObject(NamedValue::staticMetaObject, uri, 1, 0, "NamedValue", QString());
}

} // namespace Quor::Ferlo::Zenkot
