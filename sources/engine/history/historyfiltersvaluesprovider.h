#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace Quor::Ferlo::Engine {

struct HistoryRowContext;

// The choices of the journal's filter bar: what can occur in the journal of
// the loaded project (the same loggable rule as the journal's rows), from the
// engineries placed on its locations, optionally only on the selected ones.
// Result lists are kept sorted; an unchanged list emits nothing.
class HistoryFiltersValuesProvider : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HistoryFiltersValuesProvider)
    Q_PROPERTY(bool locationRestrictionEnabled READ locationRestrictionEnabled WRITE setLocationRestrictionEnabled
                   NOTIFY locationRestrictionEnabledChanged)
    Q_PROPERTY(QVariantList selectedLocations READ selectedLocations WRITE setSelectedLocations
                   NOTIFY selectedLocationsChanged)
    Q_PROPERTY(QVariantList locations READ locations NOTIFY locationsChanged)
    Q_PROPERTY(QVariantList subgineryTypes READ subgineryTypes NOTIFY subgineryTypesChanged)
    Q_PROPERTY(QVariantList engineryTypes READ engineryTypes NOTIFY engineryTypesChanged)
    Q_PROPERTY(QVariantList engineries READ engineries NOTIFY engineriesChanged)
    Q_PROPERTY(QVariantList entityNames READ entityNames NOTIFY entityNamesChanged)

public:
    explicit HistoryFiltersValuesProvider(QObject *parent = nullptr);
    ~HistoryFiltersValuesProvider() override;

    bool locationRestrictionEnabled() const { return m_locationRestrictionEnabled; }
    void setLocationRestrictionEnabled(bool value);
    QVariantList selectedLocations() const;
    void setSelectedLocations(const QVariantList &value);

    QVariantList locations() const;
    QVariantList subgineryTypes() const;
    QVariantList engineryTypes() const;
    QVariantList engineries() const;
    QVariantList entityNames() const;

    // How many times the values were computed (tests).
    int computations() const { return m_computations; }

public slots:
    void recompute();

signals:
    void locationRestrictionEnabledChanged();
    void selectedLocationsChanged();
    void locationsChanged();
    void subgineryTypesChanged();
    void engineryTypesChanged();
    void engineriesChanged();
    void entityNamesChanged();

private:
    template<typename T, typename Signal>
    void store(QList<T> &field, QList<T> value, Signal changed);

    bool m_locationRestrictionEnabled = false;
    QList<int> m_selectedLocations;
    QList<int> m_locations;
    QList<int> m_subgineryTypes;
    QList<int> m_engineryTypes;
    QList<int> m_engineries;
    QList<QString> m_entityNames;
    int m_computations = 0;
};

} // namespace Quor::Ferlo::Engine
