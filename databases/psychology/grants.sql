/* Procedures read their tables with their own rights, so any user allowed to run them
   sees the rows. On a server the program connects first as CONNECTAGENT (it only reads
   the school's name) and then as ESUBJECTTEACHER, who works with everything the program
   touches. Both names are created by the server's administrator. */
GRANT SELECT ON SCHOOL TO PROCEDURE GETSSCHOOLNAME;
GRANT SELECT ON PUPILS TO PROCEDURE DV_GET_SPISOK_KLASSA;

GRANT EXECUTE ON PROCEDURE GETSSCHOOLNAME TO USER CONNECTAGENT;

GRANT EXECUTE ON PROCEDURE GETSSCHOOLNAME TO USER ESUBJECTTEACHER;
GRANT EXECUTE ON PROCEDURE DV_GET_SPISOK_KLASSA TO USER ESUBJECTTEACHER;
GRANT SELECT ON PARALLELS TO USER ESUBJECTTEACHER;
GRANT SELECT ON CLASSES TO USER ESUBJECTTEACHER;
GRANT SELECT ON USERS TO USER ESUBJECTTEACHER;
/* The program reads result rows, adds a pupil's empty row and writes the values changed,
   through the two procedures; it deletes none. */
GRANT SELECT ON DV_RES TO USER ESUBJECTTEACHER;
GRANT SELECT, INSERT ON DV_RES TO PROCEDURE DV_RES_I;
GRANT SELECT, UPDATE ON DV_RES TO PROCEDURE DV_RES_U;
GRANT EXECUTE ON PROCEDURE DV_RES_I TO USER ESUBJECTTEACHER;
GRANT EXECUTE ON PROCEDURE DV_RES_U TO USER ESUBJECTTEACHER;

/* A password still stored as typed is replaced by its hash when its user logs in, under
   the working user of the program. */
GRANT UPDATE (PWDLINE) ON USERS TO USER ESUBJECTTEACHER;
