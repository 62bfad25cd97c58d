#pragma once

#include <QObject>

namespace Quor::Ferlo {

// The quality of a stored value as QML compares it (StoreType.IsValid).
class StoreType
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "StoreType")
    Q_CLASSINFO("QML.UncreatableReason", "")

public:
    enum Enum : qint32 {
        IsEmpty = 0,   // nothing received since creation or the last reset
        IsInvalid = 1, // received with the invalid flag, or invalidated
        IsValid = 2,
    };
    Q_ENUM(Enum)
};

// Which channel class a client-side unit derives from: 0 IStoredChannel (no
// QML properties), 1 IStoredChannelProp (value, state, sender), 2
// IStoredChannelPropInc (plus isInconsistent). The unit templates take it as
// an int parameter, so both StoredChannelProp and a plain 1 can be written.
enum StoredChannelType : int {
    StoredChannelPlain = 0,
    StoredChannelProp = 1,
    StoredChannelPropInc = 2,
};

} // namespace Quor::Ferlo
