/*
 * Turns a small picture index into an icon from the Tango theme by looking the index up in a fixed
 * table of theme names. Indexes outside the table give an empty icon. The theme is chosen lazily:
 * the first call sets the search path and theme name for the whole program before any lookup.
 */
#include "app/IconList.h"

#include <array>

namespace IconList {

namespace {

// Theme names by index. Indexes in use: 59 company, 48 first-level and 51
// second-level department; the tool bar uses 0, 2, 3, 4, 6, 8, 17, 22, 26, 28,
// 29, 31, 35, 37, 40, 41, 42, 43, 44, 50 and 56.
const std::array<const char*, Count> kNames{{
    "x-office-address-book",
    "document-new",
    "contact-new",
    "accessories-calculator",
    "x-office-presentation",
    "appointment-new",
    "view-refresh",
    "document-open",
    "document-properties",
    "x-office-document",
    "edit-copy",
    "edit-find",
    "x-office-calendar",
    "text-x-generic",
    "text-html",
    "x-office-spreadsheet",
    "document-print-preview",
    "document-save-as",
    "document-print",
    "edit-clear",
    "list-add",
    "list-remove",
    "edit-undo",
    "dialog-information",
    "dialog-warning",
    "preferences-desktop-theme",
    "emblem-favorite",
    "image-x-generic",
    "applications-office",
    "go-jump",
    "config-users",
    "system-users",
    "folder-new",
    "edit-select-all",
    "mail-attachment",
    "system-search",
    "go-up",
    "system-log-out",
    "go-down",
    "process-stop",
    "go-next",
    "preferences-system",
    "edit-delete",
    "media-floppy",
    "accessories-text-editor",
    "emblem-important",
    "x-office-drawing",
    "drive-harddisk",
    "folder",
    "user-home",
    "help-browser",
    "folder-open",
    "system-file-manager",
    "document-save",
    "network-workgroup",
    "applications-accessories",
    "preferences-desktop",
    "edit-redo",
    "go-previous",
    "go-home",
}};

} // namespace

// Looks up the theme name at the index and lets Qt find it in the chosen theme.
QIcon icon(int index) {
    // Guards the table read: index -1 or 60 (Count) returns a null QIcon instead of reading past
    // kNames.
    if (index < 0 || index >= Count)
        return {};
    // A function-local static is initialised once, on the first call, so the theme is set up
    // exactly once however many icons are asked for; later calls skip the lambda.
    static const bool themeSet = [] {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(QStringLiteral("Tango"));
        return true;
    }();
    Q_UNUSED(themeSet);
    // QIcon::fromTheme gives a null icon when the theme has no picture of that name.
    return QIcon::fromTheme(QString::fromLatin1(kNames[size_t(index)]));
}

} // namespace IconList
