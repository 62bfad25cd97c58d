/*
 * Enters the media classes in the tables of creators and makes the live ones known to QML. Live
 * objects and the demo's couples go into separate tables, and door phones get a creator of their
 * own because they need a video source besides the record.
 */
#include "logic/entities/media/mediaregistry.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/lbkcreators.h"
#include "logic/entities/media/cameraobject.h"
#include "logic/entities/media/doorphoneobject.h"
#include "logic/entities/media/handlingobject.h"
#include "logic/entities/media/scenarioobject.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

void registerMediaObjects(EntityCreators &creators)
{
    creators.addEnginery<PanelObject>();
    creators.addEnginery<CameraObject>();
    creators.addEnginery<ScenarioObject>();
    // The door-phone pass runs after the cameras exist; a source that is no
    // camera leaves the door phone without one.
    creators.doorPhone = [](const Bam::Enginery *record, const QSharedPointer<EngineryShell> &video,
                            ProviderList &providers, Synchronizer::IKiroManager *session) -> EngineryObject * {
        // A null source passes through the cast as null too, so the door phone is built either
        // way.
        return new DoorPhoneObject(record, video.dynamicCast<CameraObject>(), providers, session);
    };
    creators.addSubginery<HandlingObject>();
}

void registerMediaCouples(CoupleCreators &creators)
{
    creators.engineries.insert(classKey<ScenarioCouple>(), CoupleCreators::enginery<ScenarioCouple>());
    creators.addSubginery<HandlingCouple>();
}

void registerMediaQmlTypes()
{
    const char *uri = "Ferlo";
    // Uncreatable types can be named in QML, for instance for DoorPhoneObject.Incoming, but not
    // instantiated there.
    qmlRegisterUncreatableType<DoorPhoneObject>(uri, 1, 0, "DoorPhoneObject", QString());
    qmlRegisterUncreatableType<CameraObject>(uri, 1, 0, "CameraObject", QString());
    qmlRegisterUncreatableType<HandlingObject>(uri, 1, 0, "HandlingObject", QString());
    qmlRegisterUncreatableType<ScenarioObject>(uri, 1, 0, "ScenarioObject", QString());
    // The camera list is a property type, so its meta type has to be registered as well.
    HandlingObject::registerMetaTypes();
}

} // namespace Quor::Ferlo::Logic::Entities
