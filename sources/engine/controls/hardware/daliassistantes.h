#pragma once

#include <QObject>
#include <QSharedPointer>

namespace Quor::Ferlo::Logic::Entities {
class ProviderShell;
}

namespace Quor::Ferlo::Zenkot {
class JIFRLDaliTypeInfo;
class JIFRLOstrelDaliInfo;
class JIFRLVantoroInfo;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Logic::HardwareControls {

class DaliPvdCtrl;

// Shows what a DALI device says about itself as rows of its page and asks
// the device for it. One that does not apply to the provider stays inert:
// the page never calls its load. It shares the provider while it lives.
class DaliAssistante : public QObject
{
public:
    explicit DaliAssistante(DaliPvdCtrl *control);
    ~DaliAssistante() override;

    bool applicable() const { return m_applicable; }
    virtual void load(bool initial);

protected:
    DaliPvdCtrl *control() const;
    // Puts the row and announces it.
    void putRow(const char *captionKey, const QVariant &value);

    bool m_applicable = false;
    QSharedPointer<Entities::ProviderShell> m_provider;
};

// Vantoro devices: the device types and the version text.
class VantoroAssistante : public DaliAssistante
{
    Q_OBJECT

public:
    explicit VantoroAssistante(DaliPvdCtrl *control);
    void load(bool initial) override;

private slots:
    void updateTypes(bool settled);
    void updateVersion(bool settled);

private:
    Zenkot::JIFRLDaliTypeInfo *m_typeInfo = nullptr;
    Zenkot::JIFRLVantoroInfo *m_vantoroInfo = nullptr;
};

// Plain DALI and Ostrel devices with a short address of their own: the
// device types (when the device has them), GTINs, serials and versions. A
// group- or broadcast-bound device has none of them to tell.
class DaliRawAssistante : public DaliAssistante
{
    Q_OBJECT

public:
    explicit DaliRawAssistante(DaliPvdCtrl *control);
    void load(bool initial) override;

private slots:
    void updateTypes(bool settled);
    void updateGtin(bool settled);
    void updateGtinOem(bool settled);
    void updateSerial(bool settled);
    void updateSerialOem(bool settled);
    void updateFirmwareVersion(bool settled);
    void updateHardwareVersion(bool settled);

private:
    bool ownAddress() const;

    Zenkot::JIFRLDaliTypeInfo *m_typeInfo = nullptr;
    Zenkot::JIFRLOstrelDaliInfo *m_ostrelInfo = nullptr;
};

} // namespace Quor::Ferlo::Logic::HardwareControls
