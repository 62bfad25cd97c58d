/*
 * Fills the inspector rows for the loaded project by following the configurator singleton to its
 * parent session and from there to the archive root's header. Any missing link on that path leaves
 * the rows it would have fed unset, and infoChanged is emitted in either case.
 */
#include "engine/controls/hardware/projectctrl.h"

#include "bam/root.h"
#include "logic/bamconfigurator.h"
#include "logic/lkiruisession.h"

#include <QMetaEnum>

namespace Quor::Ferlo::Logic::HardwareControls {

void ProjectCtrl::componentComplete()
{
    EntityCtrl::componentComplete();
    const BamConfigurator *configurator = BamConfigurator::instance();
    const auto *session = configurator ? qobject_cast<const LKiroUISession *>(configurator->parent()) : nullptr;
    // The shared pointer is held by value so that the raw header, project and firmware pointers
    // taken from the root below stay valid until the rows are written.
    const QSharedDataPointer<Bam::Root> root = session ? session->root() : QSharedDataPointer<Bam::Root>();
    const Bam::Header *header = root ? root->header.constData() : nullptr;
    if (header) {
        if (const Bam::Project *project = header->project.constData()) {
            setInfoRaw("Id", project->id);
            setInfoRaw("Name", project->name);
            setInfoRaw("Title", project->title);
        }
        setInfoRaw("Version", header->version);
        if (const Bam::Firmware *firmware = header->firmware.constData()) {
            setInfoRaw("Builder", firmware->builder);
            setInfoRaw("Build", firmware->build);
            setInfoRaw("Date", firmware->date.isValid() ? firmware->date.toString(Qt::ISODateWithMs) : QString());
            // valueToKey() returns null for a number the enumeration does not name; the row then
            // gets an empty text.
            const char *type = QMetaEnum::fromType<Bam::FirmwareType::Enum>().valueToKey(firmware->type);
            setInfoRaw("Type", type ? QString::fromLatin1(type) : QString());
        }
    }
    emit infoChanged();
}

} // namespace Quor::Ferlo::Logic::HardwareControls
