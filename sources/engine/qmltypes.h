#pragma once

namespace Quor::Ferlo::Engine {

// The program's QML module "Ferlo" 1.0. Every class QML uses says on itself,
// as class information, how QML sees it: "QML.Element" (its QML name, or
// "anonymous"), "QML.Creatable" "false" with "QML.UncreatableReason", and
// "QML.Singleton"; classes of lower areas get that information from
// qmlforeigntypes.h. Qt 5.15 takes "auto" for the class's full name,
// namespaces included, so our classes give their name.
//
// A static QQmlModuleRegistration hands registerQmlTypes to Qt, which runs it
// once, when a QML file first imports "Ferlo".
void registerQmlTypes();

// Keeps the module's registration linked in from the static library: call
// it from code that loads QML importing "Ferlo" (the main view does).
void linkQmlModule();

} // namespace Quor::Ferlo::Engine
