/*
 * Turns what an equipment label has to say into properties of its balloon item, in three shapes.
 * The text kind writes each value to the item at once; the list and params kinds collect rows in a
 * JSON array, and commit passes the whole to the item as one object. For those two the order is
 * clearRows, then the setters and addRow, then commit, since nothing collected shows before
 * commit.
 */
#include "engine/mnemo/mnemolabelkinds.h"

#include "engine/mnemo/labelcomponents.h"
#include "engine/mnemo/mnemolabel.h"

#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace Quor::Ferlo::Engine {

MnemoTextLabelControl::MnemoTextLabelControl(QObject *parent, MnemoControl *control, unsigned subginery)
    : MnemoLabelControl(parent, control, subginery, int(LabelKind::Text))
{
}

void MnemoTextLabelControl::setItemProperty(const char *name, const QVariant &value)
{
    // setProperty finds the property by name at run time: a name the item does not declare becomes
    // a dynamic property without an error, so the names used here must match the label's QML.
    if (MnemoLabel *label = item())
        label->setProperty(name, value);
}

void MnemoTextLabelControl::setValue(const QVariant &value)
{
    setItemProperty("value", value);
}

void MnemoTextLabelControl::setOptional(const QVariant &value)
{
    setItemProperty("optional", value);
}

void MnemoTextLabelControl::setValueAndOptional(const QVariant &value, const QVariant &optional)
{
    setItemProperty("value", value);
    setItemProperty("optional", optional);
}

void MnemoTextLabelControl::setTextColor(const QColor &colour)
{
    setItemProperty("textColor", colour);
}

void MnemoTextLabelControl::setOptionalColor(const QColor &colour)
{
    setItemProperty("optionalColor", colour);
}

void MnemoTextLabelControl::clearText()
{
    setValueAndOptional(QString(), QString());
}

QString MnemoTextLabelControl::escaped(const QString &text)
{
    // Escaping comes first, or the "<br>" added below would be escaped too. "\r\n" is replaced
    // before "\n", which would otherwise leave the "\r" behind: "a<b\r\nc" becomes "a&lt;b<br>c".
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}

QString MnemoTextLabelControl::temperatureMarkup(double celsius)
{
    const QLocale locale;
    // QLocale writes the minus itself, so only a plus has to be added below: 21.46 becomes
    // "+21.5", -3 stays "-3.0" in an English locale.
    QString number = locale.toString(celsius, 'f', 1);
    // The sign is always shown, as "%+.1f" would.
    if (!std::signbit(celsius))
        number.prepend(locale.positiveSign());
    return QStringLiteral("<b>%1</b>\u00b0C").arg(number);
}

MnemoListLabelControl::MnemoListLabelControl(QObject *parent, MnemoControl *control, unsigned subginery)
    : MnemoLabelControl(parent, control, subginery, int(LabelKind::List))
{
}

void MnemoListLabelControl::clearRows()
{
    m_properties = QJsonArray();
}

void MnemoListLabelControl::addRow(const QString &name, const QString &value, const QString &state)
{
    m_properties.append(QJsonObject{{QStringLiteral("name"), name},
                                    {QStringLiteral("value"), value},
                                    {QStringLiteral("state"), state}});
}

void MnemoListLabelControl::commit()
{
    MnemoLabel *label = item();
    // The collected rows stay, so a commit after the item has come shows them.
    if (!label)
        return;
    label->setProperty("capColor", QVariant::fromValue(m_capColor));
    const QJsonObject value{{QStringLiteral("caption"), m_caption},
                            {QStringLiteral("name"), m_name},
                            {QStringLiteral("properties"), m_properties}};
    label->setProperty("value", QVariant::fromValue(value));
}

MnemoParamsLabelControl::MnemoParamsLabelControl(QObject *parent, MnemoControl *control, unsigned subginery)
    : MnemoLabelControl(parent, control, subginery, int(LabelKind::Params))
{
}

void MnemoParamsLabelControl::clearRows()
{
    m_properties = QJsonArray();
}

void MnemoParamsLabelControl::addRow(const QString &title, const QJsonValue &value, const QString &units,
                                     const QColor &colour)
{
    // JSON has no colour type: the variant conversion stores the colour by its name, opaque red as
    // "#ff0000".
    m_properties.append(QJsonObject{{QStringLiteral("title"), title},
                                    {QStringLiteral("value"), value},
                                    {QStringLiteral("units"), units},
                                    {QStringLiteral("color"), QJsonValue::fromVariant(QVariant(colour))}});
}

void MnemoParamsLabelControl::commit()
{
    MnemoLabel *label = item();
    if (!label)
        return;
    label->setProperty("color", QVariant::fromValue(m_color));
    const QJsonObject value{{QStringLiteral("caption"), m_caption}, {QStringLiteral("properties"), m_properties}};
    label->setProperty("value", QVariant::fromValue(value));
}

} // namespace Quor::Ferlo::Engine
