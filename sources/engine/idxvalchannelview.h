#pragma once

#include "engine/storedchannelview.h"

namespace Quor::Ferlo::Engine {

// An editor of a list of indexed entries (a DALI device's scene levels or
// group flags): current and value are arrays of {"idx", "val"}. An index
// the list lacks reads as 0 (false).
class IdxValChannelView : public StoredChannelView
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "IdxValChannelView")

public:
    explicit IdxValChannelView(QQuickItem *parent = nullptr);
    ~IdxValChannelView() override;

    // {"cur": the device's entry, "val": the edited one}; a key is left out
    // where the list has no such index.
    Q_INVOKABLE QVariant info(const QVariant &index) const;
    // The edited entry at index (0 or false when absent).
    Q_INVOKABLE QVariant entry(int index) const;
    // Edits one entry; the others keep their edit.
    Q_INVOKABLE void setEntry(int index, const QVariant &entryValue);
};

} // namespace Quor::Ferlo::Engine
