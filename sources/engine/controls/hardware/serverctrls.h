#pragma once

#include "engine/controls/hardware/entitybases.h"

namespace Quor::Ferlo::Zenkot {
class JIFRLNeskServer;
}

namespace Quor::Ferlo::Logic::HardwareControls {

// A Nesk server: the three rows, and the server's own description, read
// from its properties unit whenever that settles, as the item property
// "serverProp" (the description object; kept as it was when the text is
// no supported description). load() asks the server for it.
class NeskSrvCtrl : public ServerCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "NeskSrvCtrl")

public:
    explicit NeskSrvCtrl(QQuickItem *parent = nullptr);
    ~NeskSrvCtrl() override;

protected:
    void componentComplete() override;
    void load(bool initial) override;
    void doCancel() override;

private slots:
    void updateProperties(bool settled);

private:
    int m_propertiesId = 0;
    Zenkot::JIFRLNeskServer *m_neskServer = nullptr;
};

// A Tolvex server: the three rows; nothing to ask or edit.
class TolvexSrvCtrl : public ServerCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "TolvexSrvCtrl")

public:
    using ServerCtrl::ServerCtrl;

protected:
    void componentComplete() override;

private slots:
    void updateProperties(bool) {}
};

} // namespace Quor::Ferlo::Logic::HardwareControls
