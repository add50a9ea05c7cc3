-- Prepares a generated database (qinghe_gen --employees 100000) for timing the
-- renumbering: four times the history records (about 600,000 for 100,000 employees),
-- a resignation record for every departed employee, and one employee in fifty
-- deleted with his records, so that almost every number after the first gap changes.
--
--   sqlite3 DB < bench/renumber_data.sql
BEGIN;
INSERT INTO Family (Family_EmployeeID, Family_Name, Family_Connection, Family_Birthday, Family_Work, Family_Role, Family_Polity, Family_Tel)
  SELECT Family_EmployeeID, Family_Name, Family_Connection, Family_Birthday, Family_Work, Family_Role, Family_Polity, Family_Tel FROM Family;
INSERT INTO Family (Family_EmployeeID, Family_Name, Family_Connection, Family_Birthday, Family_Work, Family_Role, Family_Polity, Family_Tel)
  SELECT Family_EmployeeID, Family_Name, Family_Connection, Family_Birthday, Family_Work, Family_Role, Family_Polity, Family_Tel FROM Family;
INSERT INTO Leave (Leave_EmployeeID, Leave_Type, Leave_StartDate, Leave_StartTime, Leave_StopDate, Leave_StopTime, Leave_Explain)
  SELECT Leave_EmployeeID, Leave_Type, Leave_StartDate, Leave_StartTime, Leave_StopDate, Leave_StopTime, Leave_Explain FROM Leave;
INSERT INTO Leave (Leave_EmployeeID, Leave_Type, Leave_StartDate, Leave_StartTime, Leave_StopDate, Leave_StopTime, Leave_Explain)
  SELECT Leave_EmployeeID, Leave_Type, Leave_StartDate, Leave_StartTime, Leave_StopDate, Leave_StopTime, Leave_Explain FROM Leave;
INSERT INTO AwardAndPenalize (AP_EmployeeID, AP_Type, AP_FirstDept, AP_SecondDept, AP_StartDate, AP_StartExplain, AP_StopDate, AP_StopExplain)
  SELECT AP_EmployeeID, AP_Type, AP_FirstDept, AP_SecondDept, AP_StartDate, AP_StartExplain, AP_StopDate, AP_StopExplain FROM AwardAndPenalize;
INSERT INTO AwardAndPenalize (AP_EmployeeID, AP_Type, AP_FirstDept, AP_SecondDept, AP_StartDate, AP_StartExplain, AP_StopDate, AP_StopExplain)
  SELECT AP_EmployeeID, AP_Type, AP_FirstDept, AP_SecondDept, AP_StartDate, AP_StartExplain, AP_StopDate, AP_StopExplain FROM AwardAndPenalize;
INSERT INTO Cultivate (Cultivate_EmployeeID, Cultivate_Speciality, Cultivate_Mode, Cultivate_StartDate, Cultivate_StopDate, Cultivate_Corp, Cultivate_Outlay, Cultivate_Result)
  SELECT Cultivate_EmployeeID, Cultivate_Speciality, Cultivate_Mode, Cultivate_StartDate, Cultivate_StopDate, Cultivate_Corp, Cultivate_Outlay, Cultivate_Result FROM Cultivate;
INSERT INTO Cultivate (Cultivate_EmployeeID, Cultivate_Speciality, Cultivate_Mode, Cultivate_StartDate, Cultivate_StopDate, Cultivate_Corp, Cultivate_Outlay, Cultivate_Result)
  SELECT Cultivate_EmployeeID, Cultivate_Speciality, Cultivate_Mode, Cultivate_StartDate, Cultivate_StopDate, Cultivate_Corp, Cultivate_Outlay, Cultivate_Result FROM Cultivate;
INSERT INTO MoveTo (MT_EmployeeID, MT_Date, MT_OldFirstDept, MT_OldSecondDept, MT_NewFirstDept, MT_NewSecondDept, MT_OldPay, MT_NewPay, MT_Explain)
  SELECT MT_EmployeeID, MT_Date, MT_OldFirstDept, MT_OldSecondDept, MT_NewFirstDept, MT_NewSecondDept, MT_OldPay, MT_NewPay, MT_Explain FROM MoveTo;
INSERT INTO MoveTo (MT_EmployeeID, MT_Date, MT_OldFirstDept, MT_OldSecondDept, MT_NewFirstDept, MT_NewSecondDept, MT_OldPay, MT_NewPay, MT_Explain)
  SELECT MT_EmployeeID, MT_Date, MT_OldFirstDept, MT_OldSecondDept, MT_NewFirstDept, MT_NewSecondDept, MT_OldPay, MT_NewPay, MT_Explain FROM MoveTo;
INSERT INTO WorkStoy (WS_EmployeeID, WS_StartDate, WS_StopDate, WS_Corp, WS_Dept, WS_Role)
  SELECT WS_EmployeeID, WS_StartDate, WS_StopDate, WS_Corp, WS_Dept, WS_Role FROM WorkStoy;
INSERT INTO WorkStoy (WS_EmployeeID, WS_StartDate, WS_StopDate, WS_Corp, WS_Dept, WS_Role)
  SELECT WS_EmployeeID, WS_StartDate, WS_StopDate, WS_Corp, WS_Dept, WS_Role FROM WorkStoy;
INSERT INTO Abdicate (Abdicate_EmployeeID, Abdicate_Date, Abdicate_Explain)
  SELECT employee_id, employee_joindate, '离职' FROM employee WHERE employee_type IN ('离职', '辞职');

CREATE TEMP TABLE gone AS SELECT employee_id FROM employee WHERE rowid % 50 = 7;
DELETE FROM Family WHERE Family_EmployeeID IN (SELECT employee_id FROM temp.gone);
DELETE FROM Leave WHERE Leave_EmployeeID IN (SELECT employee_id FROM temp.gone);
DELETE FROM AwardAndPenalize WHERE AP_EmployeeID IN (SELECT employee_id FROM temp.gone);
DELETE FROM Cultivate WHERE Cultivate_EmployeeID IN (SELECT employee_id FROM temp.gone);
DELETE FROM MoveTo WHERE MT_EmployeeID IN (SELECT employee_id FROM temp.gone);
DELETE FROM WorkStoy WHERE WS_EmployeeID IN (SELECT employee_id FROM temp.gone);
DELETE FROM Abdicate WHERE Abdicate_EmployeeID IN (SELECT employee_id FROM temp.gone);
DELETE FROM employee WHERE employee_id IN (SELECT employee_id FROM temp.gone);
DROP TABLE temp.gone;
COMMIT;
VACUUM;
