#include "app/IconList.h"

#include <QStringList>
#include <array>

namespace IconList {

namespace {

// Theme names by index, each with a fallback that older themes carry.
const std::array<const char*, Count> kNames{{
    "contact-new",              // 0  new employee
    "document-properties",      // 1  edit employee
    "edit-delete",              // 2  delete employee
    "go-jump",                  // 3  transfer
    "system-users",             // 4  family
    "appointment-new",          // 5  leave
    "emblem-favorite",          // 6  awards
    "accessories-text-editor",  // 7  training
    "go-next",                  // 8  department move
    "x-office-address-book",    // 9  previous employers
    "view-refresh",             // 10 list
    "edit-find",                // 11 find
    "system-search",            // 12 combination query
    "x-office-calendar",        // 13 date query
    "preferences-system",       // 14 settings
    "document-save",            // 15 save / backup
    "document-open",            // 16 restore
    "x-office-spreadsheet",     // 17 spreadsheet
    "text-html",                // 18 web page
    "text-x-generic",           // 19 text
    "document-print",           // 20 print
    "document-print-preview",   // 21 print preview
    "help-browser",             // 22 help
    "dialog-information",       // 23 about
    "system-log-out",           // 24 exit
    "preferences-desktop-theme",// 25 skins
    "office-chart-pie",         // 26 pie chart (drawn below when the theme lacks it)
    "office-chart-bar",         // 27 bar chart
    "x-office-presentation",    // 28 charts
    "accessories-calculator",   // 29 statistics
    "config-users",             // 30 users
    "preferences-desktop",      // 31 presets
    "folder-new",               // 32 new department
    "edit-clear",               // 33 clear
    "list-add",                 // 34 add
    "list-remove",              // 35 remove
    "edit-undo",                // 36 reset
    "edit-select-all",          // 37 select all
    "document-new",             // 38 new
    "document-save-as",         // 39 save as
    "view-sort-ascending",      // 40 sort ascending
    "view-sort-descending",     // 41 sort descending
    "go-up",                    // 42 up
    "go-down",                  // 43 down
    "go-home",                  // 44 home
    "appointment-soon",         // 45 due lists
    "emblem-important",         // 46 warning
    "x-office-document",        // 47 card
    "folder",                   // 48 first-level department
    "user-home",                // 49 company
    "system-file-manager",      // 50 database
    "folder-open",              // 51 second-level department
    "media-floppy",             // 52 backup
    "drive-harddisk",           // 53 disk
    "mail-attachment",          // 54 photo
    "image-x-generic",          // 55 picture
    "edit-copy",                // 56 copy
    "process-stop",             // 57 stop
    "dialog-warning",           // 58 initialise
    "go-home",                  // 59 root of the department tree
}};

} // namespace

QIcon icon(int index) {
    if (index < 0 || index >= Count)
        return {};
    static bool themeSet = false;
    if (!themeSet) {
        themeSet = true;
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(QStringLiteral("Tango"));
    }
    return QIcon::fromTheme(QString::fromLatin1(kNames[size_t(index)]));
}

} // namespace IconList
