#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/engineryobject.h"

namespace Quor::Ferlo::Logic::Entities {

// A video camera: the stream address, codec and preferred player of its
// record, for the camera views and the door phone that shows it. It talks
// to no controller, so it is never valid.
//
// The address may carry credentials: path is the full URL for the players;
// whatever is logged or shown as text uses safePath.
class CameraObject : public EngineryObjTemplate<Bam::CameraAttributes, bool>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "CameraObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString safePath READ safePath CONSTANT)
    Q_PROPERTY(QString codec READ codec CONSTANT)
    Q_PROPERTY(QString player READ player CONSTANT)

public:
    CameraObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    // The record's "url" as text; "" without a camera attribute block.
    QString path() const;
    // path without its password.
    QString safePath() const;
    // The CodecType and PlayerType keys; "Auto" without an attribute block.
    QString codec() const;
    QString player() const;
};

} // namespace Quor::Ferlo::Logic::Entities
