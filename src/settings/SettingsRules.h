#pragma once

#include <QString>
#include <optional>

// Checks shared by the settings windows, kept free of widgets.
namespace settings {

// A department name, preset entry or edited value: not empty once trimmed and at
// most 50 GBK bytes (the "25个字" the messages speak of).
bool isValidSettingText(const QString& text);

// The employee-number width typed into the settings window: a whole number from 3 to
// 12, blanks around it allowed. nullopt for anything else, an empty text included.
std::optional<int> employeeNumberWidth(const QString& text);

// The days ahead the reminders after login look: a whole number from 0 (no
// reminders) to 99, blanks around it allowed. nullopt for anything else.
std::optional<int> reminderDays(const QString& text);

} // namespace settings
