#pragma once

#include "system/settingsenums.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace Quor::Ferlo::Bam {
class ProjectIndex;
}

namespace Quor::Ferlo::Engine {

// The QML singleton through which the history and alarms-map grids turn raw
// values into display texts. Holds no data. GUI thread only.
class GridValuesResolver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "GridValuesResolver")
    QML_SINGLETON
    // Whether the history grid leaves out its subginery column (the
    // "Logging/SubgineryColumnView" setting; HideIfSingleValue hides it for
    // a project with at most one subginery kind, and before any project).
    Q_PROPERTY(bool isSubgineryColumnHidden READ isSubgineryColumnHidden CONSTANT)

public:
    explicit GridValuesResolver(QObject *parent = nullptr);
    ~GridValuesResolver() override;

    bool isSubgineryColumnHidden() const;
    // The journal's event type as its fixed text; "Unknown" for any other.
    Q_INVOKABLE static QString eventTypeToString(int type);
    // The language key the journal grid shows for an event type
    // ("journalEventTypeUnknown" for any other).
    Q_INVOKABLE static QString eventTypeKey(int type);
    // The alias of the loaded project's custom type of this id; empty when
    // the project has none of that id (the page then names the built-in kind).
    Q_INVOKABLE static QString customTypeToString(int id);
    // A type cell: the custom type's alias, else the built-in kind's key
    // name ("LightingArea"), else empty.
    Q_INVOKABLE static QString engineryTypeText(int type);
    // The rule itself, for a project index (null: no project loaded).
    static bool subgineryColumnHidden(System::SubgineryColumnView::Enum view, const Bam::ProjectIndex *index);

    // The value of an alert record as a translated text: a command key
    // ("Reset", "Alarm", "Accept") or an object whose "status" is a status
    // key ("Normal", "Alarmed", "Accepted", "Unaccepted"), matched exactly.
    // Anything else leaves text as it was.
    static void alertValueText(const QJsonValue &value, QString &text);
};

} // namespace Quor::Ferlo::Engine
