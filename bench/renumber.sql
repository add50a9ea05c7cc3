-- The renumbering written as plain SQL statements in one transaction, to be run by
-- the sqlite3 shell beside the program's for comparison (bench/maintenance_compare.sh):
-- numbers 1..n in table order padded to the width of the settings row, every record
-- following its employee, the map of changed pairs and the counter.
--
--   sqlite3 DB < bench/renumber.sql
BEGIN;
DELETE FROM NewOldSerialNumber;
CREATE TEMP TABLE renumber_map (emp_row INTEGER PRIMARY KEY, old_id TEXT NOT NULL UNIQUE, new_id TEXT NOT NULL);
INSERT INTO temp.renumber_map (emp_row, old_id, new_id)
  SELECT emp_row, old_id, new_id FROM (
    SELECT rowid AS emp_row, employee_id AS old_id,
           printf('%0*d', (SELECT Employee_number FROM systemSet ORDER BY rowid LIMIT 1),
                  row_number() OVER (ORDER BY rowid)) AS new_id
    FROM employee)
  WHERE old_id <> new_id;
-- The unique employee number holds at every row: numbers that swap pass through a
-- value no number takes.
UPDATE employee SET employee_id = char(1) || rowid WHERE rowid IN (SELECT emp_row FROM temp.renumber_map);
UPDATE employee SET employee_id = m.new_id FROM temp.renumber_map AS m WHERE m.emp_row = employee.rowid;
UPDATE Leave SET Leave_EmployeeID = m.new_id FROM temp.renumber_map AS m WHERE Leave.Leave_EmployeeID = m.old_id;
UPDATE MoveTo SET MT_EmployeeID = m.new_id FROM temp.renumber_map AS m WHERE MoveTo.MT_EmployeeID = m.old_id;
UPDATE Family SET Family_EmployeeID = m.new_id FROM temp.renumber_map AS m WHERE Family.Family_EmployeeID = m.old_id;
UPDATE WorkStoy SET WS_EmployeeID = m.new_id FROM temp.renumber_map AS m WHERE WorkStoy.WS_EmployeeID = m.old_id;
UPDATE Abdicate SET Abdicate_EmployeeID = m.new_id FROM temp.renumber_map AS m WHERE Abdicate.Abdicate_EmployeeID = m.old_id;
UPDATE AwardAndPenalize SET AP_EmployeeID = m.new_id FROM temp.renumber_map AS m WHERE AwardAndPenalize.AP_EmployeeID = m.old_id;
UPDATE Cultivate SET Cultivate_EmployeeID = m.new_id FROM temp.renumber_map AS m WHERE Cultivate.Cultivate_EmployeeID = m.old_id;
INSERT INTO NewOldSerialNumber (NewEmployeeID, OldEmployeeID) SELECT new_id, old_id FROM temp.renumber_map ORDER BY emp_row;
UPDATE systemSet SET EndEmployee_id = (SELECT count(*) FROM employee)
  WHERE rowid = (SELECT rowid FROM systemSet ORDER BY rowid LIMIT 1)
    AND EXISTS (SELECT 1 FROM temp.renumber_map);
DROP TABLE temp.renumber_map;
COMMIT;
