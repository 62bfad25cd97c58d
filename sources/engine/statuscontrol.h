#pragma once

#include <QObject>
#include <QString>

namespace Quor::Ferlo::Engine {

// Base of the status-bar buttons: an icon (a file in the status image
// folder), a short label, an active flag the button draws lit and a second
// highlight flag. A tap calls clicked(), which lights an unlit base control;
// closed() puts it out. Subclasses set logo and label in their constructors
// and mirror what they watch with updateActive.
class StatusControl : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "StatusControl")
    Q_PROPERTY(bool active READ active WRITE updateActive NOTIFY activeChanged)
    Q_PROPERTY(bool highlight READ highlight WRITE setHighlight NOTIFY highlightChanged)
    Q_PROPERTY(QString logo READ logo CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    explicit StatusControl(QObject *parent = nullptr);
    ~StatusControl() override;

    bool active() const { return m_active; }
    bool highlight() const { return m_highlight; }

    // Stores and emits activeChanged even when the value is the same.
    void setActive(bool active);
    // setActive only when the value differs.
    void updateActive(bool active);
    void setHighlight(bool highlight);

signals:
    void activeChanged();
    void highlightChanged();

public slots:
    // Subclasses that do something else on a tap or a close replace these.
    virtual void clicked();
    void holdandpressed();
    virtual void closed();
    void pressed(int x, int y);
    void moved(int x, int y);
    void released(int x, int y);
    QString logo() const { return m_logo; }
    // No signal: the property is constant, set once by the constructor.
    void setLogo(const QString &cLogo);
    QString label() const { return m_label; }
    void setLabel(const QString &cLabel);
    // Start and end watching whatever the control mirrors.
    virtual void attach();
    virtual void detach();

private:
    bool m_active = false;
    bool m_highlight = false;
    QString m_logo;
    QString m_label;
};

} // namespace Quor::Ferlo::Engine
