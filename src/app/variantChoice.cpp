/*
 * Asks the option, the environment and the settings in turn; the first non-empty value decides. A
 * value there that names no variant source throws at once and does not fall through to the next
 * place, so a misspelling is reported and not hidden by a default.
 */
#include "app/variantChoice.h"

#include <QString>

#include "app/storeChoice.h"

namespace trigtest {

VariantChoice chosenVariants(const StartOptions& options) {
    if (options.variants) return {*options.variants, StoreSource::Option, {}};
    if (qEnvironmentVariableIsSet("TRIGTEST_VARIANTS")) {
        const std::string text = qEnvironmentVariable("TRIGTEST_VARIANTS").toStdString();
        // Set but empty counts as unset, so the settings still get their turn.
        if (!text.empty()) {
            const std::optional<VariantSource> source = variantSourceNamed(text);
            if (!source)
                throw StoreChoiceError("Переменная окружения TRIGTEST_VARIANTS задаёт «" + text + "»: " +
                                       variantValuesText() + ".");
            return {*source, StoreSource::Environment, {}};
        }
    }
    const std::optional<SettingsFolder> setting = settingsEntry("test", "variants");
    // The default choice: Fixed, from Default, with no settings file.
    if (!setting || setting->folder.empty()) return {};
    const std::optional<VariantSource> source = variantSourceNamed(setting->folder);
    if (!source)
        throw StoreChoiceError("В файле настроек «" + setting->file + "» ключ variants группы [test] задаёт «" +
                               setting->folder + "»: " + variantValuesText() + ".");
    return {*source, StoreSource::Settings, setting->file};
}

}  // namespace trigtest
