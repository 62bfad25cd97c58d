#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace Quor::Ferlo::Logic::Entities {

// The MQTT state topics of one class below a project:
// "<Tolvex|Zenkot>/State/<project><class path>" followed by "/#" when
// suffixes is empty, else one topic per suffix ("/<suffix>"). path lists the
// entity ids from the top of the class chain down; the class path is the
// topic manager's. The protocol word follows the useTolvexProto setting.
QStringList stateTopicsFor(const QVector<int> &path, int classId, int projectNumber, const QStringList &suffixes);

// The same with the given protocol word and class path.
QStringList stateTopicsWith(const QString &protocol, int projectNumber, const QString &classPath,
                            const QStringList &suffixes);

} // namespace Quor::Ferlo::Logic::Entities
