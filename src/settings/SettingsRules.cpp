/*
 * Checks settings input without widgets: a text passes when its GBK byte length is 1 to 50, and
 * each number parser gives nullopt outside its range.
 */
#include "settings/SettingsRules.h"

#include "common/TextRules.h"

namespace settings {

bool isValidSettingText(const QString& text) {
    const int bytes = TextRules::gbkLength(text);
    return bytes > 0 && bytes <= 50;
}

std::optional<int> employeeNumberWidth(const QString& text) {
    bool ok = false;
    // Trimming lets " 7 " give 7, while "2" fails the range check and an empty text fails toInt.
    const int width = text.trimmed().toInt(&ok);
    if (!ok || width < 3 || width > 12)
        return std::nullopt;
    return width;
}

std::optional<int> reminderDays(const QString& text) {
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    if (!ok || days < 0 || days > 99)
        return std::nullopt;
    return days;
}

} // namespace settings
