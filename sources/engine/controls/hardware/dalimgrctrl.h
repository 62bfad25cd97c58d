#pragma once

#include "engine/controls/hardware/entitybases.h"

#include <QPointer>
#include <QSharedPointer>
#include <QString>

namespace Quor::Ferlo::Zenkot {
class JIFRLDaliManager;
class JIFRLDiscovery;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Logic::HardwareControls {

// A DALI line (plain DALI, Vantoro or Ostrel gateway): its rows, the bus
// operations of its inspector page (scan, construct, extend, read the bus
// state) shown in a progress bar the control opens itself, and the short
// address and group the lighting configuration mode works on. The address
// and group belong to the configurator; the control only clamps them and
// keeps the DALI gear at the address ready to identify itself.
class DaliMgrCtrl : public ManagerCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DaliMgrCtrl")
    Q_PROPERTY(bool discovery READ discovery WRITE setDiscovery NOTIFY discoveryChanged)
    Q_PROPERTY(int daliAddress READ daliAddress WRITE setDaliAddress NOTIFY daliAddressChanged)
    Q_PROPERTY(QString daliAddressES READ daliAddressES NOTIFY expanderStatesChanged)
    Q_PROPERTY(int daliGroup READ daliGroup WRITE setDaliGroup NOTIFY daliGroupChanged)
    Q_PROPERTY(QString daliGroupES READ daliGroupES NOTIFY expanderStatesChanged)

public:
    // The bar the operations report to.
    static constexpr const char *progressBarName = "Classic/Common/Bars/ModalBars/Centered/BusProgressModalBar";
    static constexpr int maxAddress = 63;
    static constexpr int maxGroup = 15;

    explicit DaliMgrCtrl(QQuickItem *parent = nullptr);
    ~DaliMgrCtrl() override;

    bool discovery() const { return m_discovery; }
    // Switches the identification of the gear at the selected address; the
    // flag changes only when the command went out.
    void setDiscovery(bool on);
    int daliAddress() const;
    // Clamped to 0..63; re-selects the gear at the new address.
    void setDaliAddress(int address);
    int daliGroup() const;
    // Clamped to 0..15.
    void setDaliGroup(int group);
    QString daliAddressES() const;
    QString daliGroupES() const;

    // The bar while it is open; null otherwise.
    QObject *progressBar() const { return m_progressBar; }
    const QSharedPointer<Entities::ProviderShell> &selectedDevice() const { return m_selectedDevice; }

    // Asks the line for its bus state.
    Q_INVOKABLE void busGet();
    // command: 0 scan, 1 construct, 2 extend; scope: 0 all, 1 DALI-1,
    // 2 DALI-2; intersect: the page's box, sent negated.
    Q_INVOKABLE void busSave(int command, int scope, bool intersect);

signals:
    void discoveryChanged();
    void daliAddressChanged();
    void daliGroupChanged();
    // Called by the configuration panel after it changed the mode.
    void expanderStatesChanged();

protected:
    void componentComplete() override;
    void updateInfo() override;
    // The progress bar, created hidden; null when it cannot be made.
    virtual QObject *createProgressBar();
    // Opens the inspector on a provider.
    virtual void showProvider(int devId);

private slots:
    void onBusState(bool valid);
    void onBusFound(bool valid);
    void onBusProgress(bool valid);
    void openInspectorBar(int devId);
    void closedProgressBar();

private:
    void selectDevice(int address);
    bool sendDiscovery(bool on);

    bool m_discovery = false;
    // The bar deletes itself when it closes; the guard covers a bar that
    // goes without saying so.
    QPointer<QObject> m_progressBar;
    Zenkot::JIFRLDaliManager *m_daliManager = nullptr;
    QSharedPointer<Entities::ProviderShell> m_selectedDevice;
    Zenkot::JIFRLDiscovery *m_selectedDiscovery = nullptr;
};

} // namespace Quor::Ferlo::Logic::HardwareControls
