#pragma once

#include "common/WindowParts.h"
#include "history/HistoryValidation.h"
#include "store/Tables.h"

#include <QList>
#include <QString>

// What one kind of history window is, as data: its table and grid, the names
// and captions of the shared controls, its messages and the few ways in which
// its steps differ. The history window base runs every step from this; each
// kind's window adds only its inputs.
namespace history {

// A message shown by a step, after a beep where beep is set.
struct Message {
    QString text;
    bool beep = false;
};

// The grid of a kind: the columns its list shows, and how wide each is on screen.
struct Grid {
    QList<store::Column> columns;
    windowparts::ColumnWidths widths;
};

struct Kind {
    const store::Table* table = nullptr;

    // Controls shared by every kind: objectName and caption.
    struct Control {
        QString name;
        QString caption;
    };
    QString gridName{};  // the grid
    QString queryName{}; // the list behind it
    Grid grid{};
    bool wholeRows = true;                         // false: the grid moves cell by cell
    QString numberColour = QStringLiteral("navy"); // of the bold employee number
    Control select{QStringLiteral("SelectEmployeeID"), QStringLiteral("选择")};
    Control save{}; // caption: shown until the first load sets "确定" (or "更新" in update mode)
    Control reset{}; // empty name: the kind has no reset
    Control edit{};
    Control remove{};
    Control showAll{};
    Control output{};
    QString updateCaption = QStringLiteral("更新");

    // "编辑职工：" + name + this, at opening and after a pick.
    QString titleSuffix{};
    QString pickedTitleSuffix{};

    // Load step.
    bool loadSetsAddMode = true;      // false: the load step leaves the mode alone
    bool loadWithEmptyNumber = false; // true: lists (nothing) even for an empty number
    Message loadFailed{};

    // Edit record.
    QString editEmpty{};
    // Copying a record that cannot be read (a date that is not one): this
    // message, or, when empty, the application's error report.
    Message copyFailed{};

    // Delete record.
    Message deleteEmpty{};
    bool loadAfterDelete = false; // false: the grid just drops the row

    Message showAllFailed{};

    // Save.
    QList<Check> checks{};
    Message insertFailed{};
    Message updateFailed{};
    QString inserted{}; // success messages; empty: none
    QString updated{};
    bool updateNeedsNumber = false;    // update only when the number is not empty
    bool loadWhenNothingSaved = true;  // add mode with an empty number still runs the load step
    bool failedUpdateKeepsAll = false; // a failed update leaves inputs, list and mode as they are

    enum class Reset {
        None, // no reset button
        ClearInputs,
        LoadStep,
    };
    Reset resetAction = Reset::None;
};

// The six kinds (HistoryKinds.cpp), in menu order.
namespace kinds {
const Kind& family();
const Kind& leave();
const Kind& awardAndPenalize();
const Kind& cultivate();
const Kind& moveTo();
const Kind& workStoy();
} // namespace kinds

} // namespace history
