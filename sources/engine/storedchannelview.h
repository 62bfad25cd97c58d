#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

namespace Quor::Ferlo {
class IStoredChannel;
}

namespace Quor::Ferlo::Engine {

// Base of the QML fields that show and edit one stored value: `current` is
// the channel's (the device's) value, `value` the edit, which starts equal
// to it; `changed` tells whether they differ. Every channel notification
// re-reads the channel and so replaces an edit in progress. A view that
// ignores its channel counts as valid and stays enabled.
//
// Invariant: enabled == (valid && isSyn) || ignoreChannel after every change
// of one of the three.
class StoredChannelView : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "StoredChannelView")
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
    Q_PROPERTY(bool isSyn READ isSyn NOTIFY isSynChanged)
    Q_PROPERTY(QVariant current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool changed READ changed WRITE setChanged NOTIFY changedChanged)
    Q_PROPERTY(bool ignoreChannel READ ignoreChannel WRITE setIgnoreChannel NOTIFY ignoreChannelChanged)

public:
    explicit StoredChannelView(QQuickItem *parent = nullptr);
    ~StoredChannelView() override;

    bool valid() const { return m_valid; }
    bool isSyn() const { return m_isSyn; }
    QVariant current() const { return m_current; }
    // Resets the edit to the new current value.
    void setCurrent(const QVariant &current);
    QVariant value() const { return m_value; }
    // valueChanged follows every write, equal or not.
    void setValue(const QVariant &value);
    bool changed() const { return m_changed; }
    void setChanged(bool changed);
    bool ignoreChannel() const { return m_ignoreChannel; }
    void setIgnoreChannel(bool ignore);
    IStoredChannel *channel() const;

    // Reads the channel again (as a settled notification would).
    void refresh();

    // Binds the view and reads the channel; null only unbinds.
    Q_INVOKABLE void setChannel(Quor::Ferlo::IStoredChannel *channel);

signals:
    void validChanged();
    void isSynChanged();
    void currentChanged();
    void valueChanged();
    void changedChanged();
    void ignoreChannelChanged();

public slots:
    void setValueFromJson(const QJsonObject &value);
    void setValueFromJsonArray(const QJsonArray &value);
    void onChannelChanged(bool isSyn);

private:
    void setValid(bool valid);
    void setIsSyn(bool isSyn);
    void updateEnabled();

    bool m_valid = false;
    bool m_isSyn = false;
    bool m_changed = false;
    bool m_ignoreChannel = false;
    QVariant m_current;
    QVariant m_value;
    QPointer<IStoredChannel> m_channel;
};

} // namespace Quor::Ferlo::Engine
