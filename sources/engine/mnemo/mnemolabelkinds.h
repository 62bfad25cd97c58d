#pragma once

#include "engine/mnemo/mnemolabelcontrol.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace Quor::Ferlo::Engine {

// A label of one value line and one optional line, set on the item
// directly (kind Text). The item renders StyledText, so outside text goes
// through escaped(); every setter does nothing without an item and nothing
// is remembered for a later one.
class MnemoTextLabelControl : public MnemoLabelControl
{
public:
    MnemoTextLabelControl(QObject *parent, MnemoControl *control, unsigned subginery);

    void setValue(const QVariant &value);
    void setOptional(const QVariant &value);
    void setValueAndOptional(const QVariant &value, const QVariant &optional);
    void setTextColor(const QColor &colour);
    void setOptionalColor(const QColor &colour);
    void clearText();

    // Outside text (names, device texts, titles, modes, bus names and
    // addresses) as markup that shows it as it stands; a line break
    // becomes "<br>".
    static QString escaped(const QString &text);
    // A temperature as "<b>+21.5</b>°C", the number in the default locale
    // with its sign and one decimal.
    static QString temperatureMarkup(double celsius);

private:
    void setItemProperty(const char *name, const QVariant &value);
};

// A label of a caption, a name line and rows of name, value and state
// ("good", "bad" or empty), collected here and handed to the item as one
// object by commit (kind List). Caption, name and colour survive commit and
// clearRows. The item renders plain text.
class MnemoListLabelControl : public MnemoLabelControl
{
public:
    MnemoListLabelControl(QObject *parent, MnemoControl *control, unsigned subginery);

    void clearRows();
    void setCapColor(const QColor &colour) { m_capColor = colour; }
    void setCaption(const QString &caption) { m_caption = caption; }
    void setName(const QString &name) { m_name = name; }
    void addRow(const QString &name, const QString &value, const QString &state);
    // Hands capColor, then {"caption", "name", "properties"} to the item;
    // nothing without an item.
    void commit();

    QColor capColor() const { return m_capColor; }
    QString caption() const { return m_caption; }
    QString name() const { return m_name; }
    const QJsonArray &properties() const { return m_properties; }

private:
    QColor m_capColor;
    QString m_caption;
    QString m_name;
    QJsonArray m_properties;
};

// A label of a caption and rows of title, value, units and colour, handed
// over like the list label's (kind Params). The item renders plain text.
class MnemoParamsLabelControl : public MnemoLabelControl
{
public:
    MnemoParamsLabelControl(QObject *parent, MnemoControl *control, unsigned subginery);

    void clearRows();
    void setColor(const QColor &colour) { m_color = colour; }
    void setCaption(const QString &caption) { m_caption = caption; }
    void addRow(const QString &title, const QJsonValue &value, const QString &units, const QColor &colour);
    // Hands color, then {"caption", "properties"} to the item; nothing
    // without an item.
    void commit();

    QColor color() const { return m_color; }
    QString caption() const { return m_caption; }
    const QJsonArray &properties() const { return m_properties; }

private:
    QColor m_color;
    QString m_caption;
    QJsonArray m_properties;
};

} // namespace Quor::Ferlo::Engine
