/*
 * Exposes a camera record's stream settings as strings, each getter reading the attribute block
 * anew and falling back to a default when the record has none.
 */
#include "logic/entities/media/cameraobject.h"

#include <QDebug>
#include <QMetaEnum>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// valueToKey gives null for a number without an enumerator; such a value is shown as its number, 7
// as "7", so it stays recognisable.
template<typename E>
QString keyOf(E value)
{
    const char *key = QMetaEnum::fromType<E>().valueToKey(int(value));
    return key ? QString::fromLatin1(key) : QString::number(int(value));
}

} // namespace

CameraObject::CameraObject(const Bam::Enginery *record, const Providers &providers,
                           Synchronizer::IKiroManager *session)
    : EngineryObjTemplate(record, providers, session)
{
    // Never valid: nothing reports a camera's state.
    insertValidity(-1);
    if (!attributes())
        qWarning() << "Camera without camera attributes, no stream:" << id();
}

QString CameraObject::path() const
{
    return attributes() ? attributes()->url.toString() : QString();
}

// Only the password is removed; a user name stays in the text.
QString CameraObject::safePath() const
{
    return attributes() ? attributes()->url.toString(QUrl::RemovePassword) : QString();
}

QString CameraObject::codec() const
{
    return keyOf(attributes() ? attributes()->codec : Bam::CodecType::Auto);
}

QString CameraObject::player() const
{
    return keyOf(attributes() ? attributes()->player : Bam::PlayerType::Auto);
}

} // namespace Quor::Ferlo::Logic::Entities
