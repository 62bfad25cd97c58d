/*
 * Passes the settings' requests for languages, texts and messages on to the user interface; a
 * language load or message is dropped while its receiver does not exist.
 */
#include "engine/optionsui.h"

#include "engine/langpack.h"
#include "engine/rootuicontrol.h"
#include "system/coreoptions.h"

namespace Quor::Ferlo::Engine {

namespace {

class OptionsUi final : public System::IOptionsUi
{
public:
    void loadLanguage(const QString &language, bool showKeys) override
    {
        if (Langpack *langpack = Langpack::instance())
            langpack->load(language, showKeys);
    }

    QString text(const char *key) const override
    {
        return Langpack::textOf(key);
    }

    void showMessage(const QString &text, const QColor &colour) override
    {
        if (RootUIControl *root = RootUIControl::instance())
            emit root->showMessage(text, colour);
    }
};

} // namespace

void installOptionsUi()
{
    // Static, so the object outlives this call, and repeated calls hand over the same one.
    static OptionsUi ui;
    System::CoreOptions::setUi(&ui);
}

} // namespace Quor::Ferlo::Engine
