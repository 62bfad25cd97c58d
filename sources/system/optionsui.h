#pragma once

#include <QColor>
#include <QString>

namespace Quor::Ferlo::System {

// What the settings need of the user interface above them: loading the
// language pack, a translated text and the message bar. The UI installs it
// (CoreOptions::setUi); without one, a text is its key and nothing is shown.
class IOptionsUi
{
public:
    virtual ~IOptionsUi() = default;

    virtual void loadLanguage(const QString &language, bool showKeys) = 0;
    virtual QString text(const char *key) const = 0;
    virtual void showMessage(const QString &text, const QColor &colour) = 0;
};

} // namespace Quor::Ferlo::System
