/* The start every script of database checks shares, read by isql before the script itself
   (tests/modeldb/run.sh, tests/planning/plansdb.sh): T_FAIL, and T_CHECK raising it with
   the check that did not hold. It leaves the terminator at ";". */

SET TERM ^ ;

CREATE EXCEPTION T_FAIL 'check failed'^

CREATE PROCEDURE T_CHECK (OK BOOLEAN, WHAT VARCHAR(300)) AS
BEGIN
  IF (OK IS NOT TRUE) THEN EXCEPTION T_FAIL 'check failed: ' || WHAT;
END^

SET TERM ; ^
