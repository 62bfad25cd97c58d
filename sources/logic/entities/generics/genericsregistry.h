#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct CoupleCreators;
struct EntityCreators;

// The generic engineries (dashboard, portal, button, selector, regulator,
// editor) and their group, by the names the kind rules give.
void registerGenericsObjects(EntityCreators &creators);
void registerGenericsCouples(CoupleCreators &creators);
// The QML elements and the meta-types QML reads them through.
void registerGenericsQmlTypes();

} // namespace Quor::Ferlo::Logic::Entities
