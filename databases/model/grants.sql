/* Rights of KRV_ROLE, given after every object of the model exists (the build runs this
   script last).

   korvel3 and tessora change the model only through its procedures, so the role may run
   every procedure, draw every generator and meet every exception, and it reads directly
   only the tables that the programs' own selects name. Procedures and triggers get the
   rights on what they use themselves, so that they work for a user who holds no right
   on those tables. */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE NAME VARCHAR(63);
DECLARE USERS BLOB SUB_TYPE TEXT;
DECLARE OBJECT_TYPE SMALLINT;
BEGIN
  /* One statement per object, naming every routine that uses it. */
  FOR SELECT TRIM(D.RDB$DEPENDED_ON_NAME), D.RDB$DEPENDED_ON_TYPE,
             LIST(DISTINCT IIF(D.RDB$DEPENDENT_TYPE = 5, 'PROCEDURE', 'TRIGGER') || ' "'
                  || TRIM(D.RDB$DEPENDENT_NAME) || '"', ', ')
      FROM RDB$DEPENDENCIES D
      WHERE D.RDB$DEPENDENT_TYPE IN (2, 5) AND D.RDB$DEPENDED_ON_TYPE IN (0, 5, 7, 14)
        AND D.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'RDB$'
        AND D.RDB$DEPENDENT_NAME NOT STARTING WITH 'RDB$'
        AND NOT EXISTS (SELECT 1 FROM RDB$CHECK_CONSTRAINTS C
                        WHERE C.RDB$TRIGGER_NAME = D.RDB$DEPENDENT_NAME)
      GROUP BY 1, 2
      INTO :NAME, :OBJECT_TYPE, :USERS DO
    EXECUTE STATEMENT 'GRANT ' ||
      DECODE(OBJECT_TYPE, 0, 'SELECT, INSERT, UPDATE, DELETE ON "',
                          5, 'EXECUTE ON PROCEDURE "',
                          7, 'USAGE ON EXCEPTION "',
                             'USAGE ON SEQUENCE "') ||
      NAME || '" TO ' || USERS;
END^
COMMIT^

EXECUTE BLOCK AS
DECLARE NAME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL
      INTO :NAME DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || NAME || '" TO ROLE KRV_ROLE';
  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
      INTO :NAME DO
    EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || NAME || '" TO ROLE KRV_ROLE';
  FOR SELECT TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
      INTO :NAME DO
    EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || NAME || '" TO ROLE KRV_ROLE';
END^
SET TERM ; ^

/* Tables that the programs read with a select of their own. */
GRANT SELECT ON KRV3_EDUTREE TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_VEA_VTGLINKS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV_THEMEITEMS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV_THEMESUBITEMS TO ROLE KRV_ROLE;
