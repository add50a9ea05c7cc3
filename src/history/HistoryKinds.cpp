/*
 * Builds the six history-window kind descriptions, each as a function-local static made on its
 * first call and returned by const reference for the rest of the run. Each one points at its store
 * table, builds its grid with the local grid helper from unprefixed column names, titles and
 * widths, takes its save checks from HistoryValidation.cpp, and sets the Kind fields by designated
 * initializer. Fields left out keep the defaults written in HistoryKind.h. The designated
 * initializers must follow Kind's declaration order, or the code does not compile.
 */
#include "history/HistoryKind.h"

#include "store/Tables.h"

using namespace Qt::Literals::StringLiterals;

// The six kinds of history window, one description each: the grid, the names and
// captions of the shared controls, the messages and the ways the steps differ.
// Each kind's window (UFamily.cpp and its siblings) adds only its inputs.
namespace history::kinds {

namespace {

// A column of the grid: a column of the kind's table, named without the table's
// prefix, with the grid's own title and width.
struct GridColumn {
    // The column's name as written without the table's prefix; it is read as Latin-1, so it must
    // be plain ASCII.
    const char* column;
    // UTF-8 text read with fromUtf8; it replaces the column's own title as the grid header.
    const char* title;
    // The on-screen width recorded in the grid's ColumnWidths under the column's full name.
    int width;
};

// Each entry is looked up through table.unprefixed, given its title, and has its width stored
// under the name that lookup returns (not under c.column), then is appended, so the grid shows
// columns in the order written. For example, {"Name", "姓名", 60} on the family table gives that
// table's Name column, titled 姓名, 60 wide.
Grid grid(const store::Table& table, std::initializer_list<GridColumn> columns) {
    Grid result;
    for (const GridColumn& c : columns) {
        store::Column column = table.unprefixed(QString::fromLatin1(c.column));
        column.title = QString::fromUtf8(c.title);
        result.widths.set(column.name, c.width);
        result.columns << column;
    }
    return result;
}

} // namespace

// With loadWhenNothingSaved false, saving in add mode with an empty number does nothing at all.
// Reset clears the inputs instead of reloading, and a record that cannot be copied beeps with its
// own message.
const Kind& family() {
    // A C++11 function-local static, so it is built once, even when first called from several
    // threads, and the reference stays valid until exit.
    static const Kind kind{
        .table = &store::tables::family(),
        .gridName = u"DBGridFamily"_s,
        .queryName = u"ADOQFamily"_s,
        .grid = grid(store::tables::family(), {{"EmployeeID", "职工编号", 60},
                                               {"Name", "姓名", 60},
                                               {"Birthday", "生日", 70},
                                               {"Work", "工作单位", 100},
                                               {"Role", "担任职务", 60},
                                               {"Polity", "政治面貌", 60},
                                               {"Connection", "关联", 40},
                                               {"Tel", "联系电话", 90}}),
        .save = {u"AddFamilyRecord"_s, u"确 定"_s},
        .reset = {u"ResetRecord"_s, u" 重 设"_s},
        .edit = {u"EditFaimlyRecord"_s, u"编辑记录"_s},
        .remove = {u"DeleteFaimlyRecord"_s, u"删除记录"_s},
        .showAll = {u"SpeedButton1"_s, u"显示全部记录"_s},
        .output = {u"OutputFaimlyRecord"_s, u"导出记录"_s},
        .titleSuffix = u" 的家庭成员"_s,
        .pickedTitleSuffix = u"的家庭成员表"_s,
        .loadFailed = {u"无法打开家庭成员表，请检查数据库文件是否存在"_s},
        .editEmpty = u"请选择一条记录！"_s,
        .copyFailed = {u"打开家庭成员表失败"_s, true},
        .deleteEmpty = {u"请选中一条记录"_s, true},
        .showAllFailed = {u"无法打开家庭成员表，请检查数据库文件是否存在"_s, true},
        .checks = familyChecks(),
        .insertFailed = {u"插入家庭成员表出错"_s},
        .updateFailed = {u"更新家庭成员表出错"_s},
        .loadWhenNothingSaved = false,
        .resetAction = Kind::Reset::ClearInputs,
    };
    return kind;
}

// Leave has no reset button because reset keeps its empty name. It lists even for an empty number
// and reports success after both insert and update. Its copyFailed is empty, so a record that
// cannot be copied goes to the application's error report.
const Kind& leave() {
    static const Kind kind{
        .table = &store::tables::leave(),
        .gridName = u"DBGridLeave"_s,
        .queryName = u"ADOQLeave"_s,
        .grid = grid(store::tables::leave(), {{"EmployeeID", "职工编号", 60},
                                              {"Type", "请假类型", 60},
                                              {"StartDate", "请假日期", 70},
                                              {"StopDate", "收假日期", 70},
                                              {"Explain", "请假原因", 150}}),
        .numberColour = u"blue"_s,
        .select = {u"Button3"_s, u"选择"_s},
        .save = {u"AddLeaveRecord"_s, u"确 定"_s},
        .edit = {u"EditLeaveRecord"_s, u"编辑记录"_s},
        .remove = {u"DeleteLeaveRecord"_s, u"删除记录"_s},
        .showAll = {u"PlayAllLeaveRecord"_s, u"显示全部"_s},
        .output = {u"OutputLeaveRecord"_s, u"导出记录"_s},
        .titleSuffix = u" 的假期表"_s,
        .pickedTitleSuffix = u" 的假期表"_s,
        .loadWithEmptyNumber = true,
        .loadFailed = {u"假期表打开失败，请检查数据库文件是否存在"_s},
        .editEmpty = u"请选中一条记录"_s,
        .deleteEmpty = {u"请选择一条记录"_s},
        .showAllFailed = {u"显示记录失败，请检查数据库文件是否存在"_s},
        .checks = leaveChecks(),
        .insertFailed = {u"添加失败，请检查数据库文件是否存在"_s},
        .updateFailed = {u"添加失败，请检查数据库文件是否存在"_s},
        .inserted = u"添加成功"_s,
        .updated = u"添加成功"_s,
    };
    return kind;
}

// Update needs a non-empty number. With loadWhenNothingSaved left true, an update attempt with an
// empty number skips the update but still runs the load step, as does reset.
const Kind& awardAndPenalize() {
    // Declared before kind, so it is built first on the first call; kind copies it into four
    // messages.
    static const QString cannotOpen = u"无法打开奖惩表，请检查数据库文件是否存在"_s;
    static const Kind kind{
        .table = &store::tables::awardAndPenalize(),
        .gridName = u"DBGridLeave"_s,
        .queryName = u"ADOQAward"_s,
        .grid = grid(store::tables::awardAndPenalize(), {{"EmployeeID", "职工编号", 80},
                                                         {"Type", "奖惩", 80},
                                                         {"FirstDept", "一级部门", 80},
                                                         {"SecondDept", "二级部门", 80},
                                                         {"StartDate", "奖惩日期", 80},
                                                         {"StartExplain", "奖惩原因", 80},
                                                         {"StopDate", "解除日期", 80},
                                                         {"StopExplain", "解除原因", 80}}),
        .save = {u"AddAwardRecord"_s, u"确 定"_s},
        .reset = {u"ResetRecord"_s, u" 重 设"_s},
        .edit = {u"EditAwardRecord"_s, u"编辑记录"_s},
        .remove = {u"DeleteAwardRecord"_s, u"删除记录"_s},
        .showAll = {u"SpeedButton1"_s, u"显示全部记录"_s},
        .output = {u"OutputAwardRecord"_s, u"导出记录"_s},
        .updateCaption = u"更 新"_s,
        .titleSuffix = u" 的奖惩记录"_s,
        .pickedTitleSuffix = u"的奖惩记录"_s,
        .loadFailed = {cannotOpen},
        .editEmpty = u"请选中一条记录"_s,
        .deleteEmpty = {u"请选中一条记录"_s},
        .showAllFailed = {cannotOpen},
        .checks = awardChecks(),
        .insertFailed = {cannotOpen},
        .updateFailed = {cannotOpen},
        .inserted = u"添加成功"_s,
        .updated = u"添加成功"_s,
        .updateNeedsNumber = true,
        .resetAction = Kind::Reset::LoadStep,
    };
    return kind;
}

// loadAfterDelete makes the delete button run the whole load step instead of just dropping the
// row. Only an update shows a success message; an insert is silent.
const Kind& cultivate() {
    static const Kind kind{
        .table = &store::tables::cultivate(),
        .gridName = u"DBGridCultivate"_s,
        .queryName = u"ADOQCultivate"_s,
        .grid = grid(store::tables::cultivate(), {{"EmployeeID", "职工编号", 80},
                                                  {"Speciality", "培训专业", 80},
                                                  {"Mode", "培训方式", 80},
                                                  {"StartDate", "开始日期", 80},
                                                  {"StopDate", "结束日期", 80},
                                                  {"Corp", "培训单位", 80},
                                                  {"Outlay", "培训经费", 80},
                                                  {"Result", "培训结果", 80}}),
        .save = {u"AddCultivateRecord"_s, u"确定"_s},
        .reset = {u"ResetRecord"_s, u" 重 设"_s},
        .edit = {u"EditCultivateRecord"_s, u"编辑"_s},
        .remove = {u"DeleteCultivateRecord"_s, u"删除"_s},
        .showAll = {u"SBAllRecord"_s, u"显示全部记录"_s},
        .output = {u"OutputCultivateRecord"_s, u"导出"_s},
        .titleSuffix = u" 的培训记录"_s,
        .pickedTitleSuffix = u"的培训记录"_s,
        .loadFailed = {u"打开培训记录表失败，请检查数据库是否存在"_s},
        .editEmpty = u"请选择一条记录"_s,
        .deleteEmpty = {u"请选中一条记录"_s},
        .loadAfterDelete = true,
        .showAllFailed = {u"打开培训记录表失败，请检查数据库是否存在"_s},
        .checks = cultivateChecks(),
        .insertFailed = {u"插入培训记录出错，请检查数据库文件是否存在"_s},
        .updateFailed = {u"插入培训记录出错，请检查数据库文件是否存在"_s},
        .updated = u"更新成功"_s,
        .resetAction = Kind::Reset::LoadStep,
    };
    return kind;
}

// The empty check list means firstProblem finds nothing, so every save reaches the insert or
// update. The load step leaves the mode alone, a failed update keeps inputs, list and mode, every
// message beeps, and there is no reset.
const Kind& moveTo() {
    static const Kind kind{
        .table = &store::tables::moveTo(),
        .gridName = u"DBGridMoveTo"_s,
        .queryName = u"ADOQMoveTo"_s,
        .grid = grid(store::tables::moveTo(), {{"EmployeeID", "职工编号", 80},
                                               {"Date", "调动日期", 80},
                                               {"Explain", "调动原由", 120},
                                               {"OldFirstDept", "调动前一级部门", 100},
                                               {"OldSecondDept", "调动前二级部门", 100},
                                               {"NewFirstDept", "调动后一级部门", 100},
                                               {"NewSecondDept", "调动后部门", 100},
                                               {"OldPay", "调动前工资", 80},
                                               {"NewPay", "调动后工资", 80}}),
        .save = {u"AddMTRecord"_s, u"确定"_s},
        .edit = {u"EditMTRecord"_s, u"编辑记录"_s},
        .remove = {u"DeleteMTRecord"_s, u"删除记录"_s},
        .showAll = {u"SBshowAll"_s, u"显示全部记录"_s},
        .output = {u"OutputMTRecord"_s, u"导出记录"_s},
        .titleSuffix = u" 的调动表"_s,
        .pickedTitleSuffix = u"的调动表"_s,
        .loadSetsAddMode = false,
        .loadWithEmptyNumber = true,
        .loadFailed = {u"无法打开调动表"_s, true},
        .editEmpty = u"请选择一条记录！"_s,
        .copyFailed = {u"打开调动表失败"_s, true},
        .deleteEmpty = {u"请选中一条记录"_s, true},
        .loadAfterDelete = true,
        .showAllFailed = {u"无法打开调动表，请检查数据库文件是否存在"_s, true},
        .insertFailed = {u"打开调动表失败"_s, true},
        .updateFailed = {u"打开调动表失败"_s, true},
        .updateNeedsNumber = true,
        .loadWhenNothingSaved = false,
        .failedUpdateKeepsAll = true,
    };
    return kind;
}

// wholeRows false lets the grid move cell by cell. Neither insert nor update shows a success
// message.
const Kind& workStoy() {
    static const Kind kind{
        .table = &store::tables::workStoy(),
        .gridName = u"DBGridEhWorkStoy"_s,
        .queryName = u"ADOQWorkStoy"_s,
        .grid = grid(store::tables::workStoy(), {{"EmployeeID", "职工编号", 60},
                                                 {"StartDate", "开始日期", 90},
                                                 {"StopDate", "结束日期", 90},
                                                 {"Corp", "单位名称", 150},
                                                 {"Dept", "部门名称", 80},
                                                 {"Role", "担任职务", 80}}),
        .wholeRows = false,
        .save = {u"AddWorkStoyRecord"_s, u"确定"_s},
        .reset = {u"ResetRecord"_s, u" 重 设"_s},
        .edit = {u"EditWorkStoyRecord"_s, u"编辑记录"_s},
        .remove = {u"DeleteWorkStoyRecord"_s, u"删除记录"_s},
        .showAll = {u"SpeedButton1"_s, u"显示全部记录"_s},
        .output = {u"OutputWorkStoyRecord"_s, u"导出记录"_s},
        .titleSuffix = u" 的工作单位记录"_s,
        .pickedTitleSuffix = u"的工作单位记录"_s,
        .loadFailed = {u"打开工作单位表失败，请检查数据库是否存在"_s},
        .editEmpty = u"请选择一条记录"_s,
        .deleteEmpty = {u"请选中一条记录"_s},
        .loadAfterDelete = true,
        .showAllFailed = {u"打开工作单位表失败，请检查数据库是否存在"_s},
        .checks = workStoyChecks(),
        .insertFailed = {u"插入工作单位记录出错，请检查数据库文件是否存在"_s},
        .updateFailed = {u"更新工作单位记录出错，请检查数据库文件是否存在"_s},
        .resetAction = Kind::Reset::LoadStep,
    };
    return kind;
}

} // namespace history::kinds
