/* Rights of KRV_ROLE, given after every object of the model exists (the build runs this
   script last).

   korvel3 and tessora change the model only through its procedures, so the role may run
   the procedures the programs call, and it reads directly only the tables that the
   programs' own selects name. Procedures and triggers get the rights on what they use
   themselves (tables, the procedures they call, generators and exceptions), so that they
   work for a user who holds no right on those. The role draws no generator itself: new
   identifiers come only from the procedures that own the generators and record what they
   hand out, so no one can set a generator back onto rows that exist. */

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

/* Every procedure but the helpers that only other procedures run: these work on the rows
   their caller has checked (claiming a new identifier, placing and counting items, the
   parts of an import, the store of a blob option and of a curriculum's hours and weeks
   behind their checked writes), so a user must
   not call them directly; and the look-ups of one linked item by its full number, which
   the database keeps for what names them but the programs no longer run: an import reads
   the numbers of a subject's units, a set's results, a core subject's elements or the
   targets once instead of numbering all of them for every link. */
EXECUTE BLOCK AS
DECLARE NAME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL
        AND TRIM(RDB$PROCEDURE_NAME) NOT IN ('KRV3_CLAIMNEWID', 'KRV3_EX_DELETEOUTERLINKS',
          'KRV3_EX_DELOCALNUM', 'KRV3_EX_FINDDE', 'KRV3_EX_LOCALPART', 'KRV3_EX_TREEPLACE',
          'KRV3_GETCOREPLACE', 'KRV3_GETDELINKCOUNT', 'KRV3_GETDEPLACE', 'KRV3_GETTPUSEDSECTIONS',
          'KRV3_GETVPTGCHILDCOUNT', 'KRV3_GETVPTGFOLDERPLACE',
          'KRV3_GETVTGLINKCOUNT', 'KRV3_GETVTGPLACE', 'KRV3_PLANBANDPARALLELHOURS',
          'KRV_SETBLOBOPTION', 'KRV_SETPLANHOURS', 'KRV_SETPLANBANDHOURS', 'KRV3_SETEXTRASTUDYHOURS',
          'KRV3_SETWEEKCOUNT', 'KRV_SETWEEKSCOUNTINYEAR',
          'KRV3_GETDEIDBYFULLNUM', 'KRV3_GETDEIDEXBYFULLNUM', 'KRV3_GETDEIDINTERBYFULLNUM',
          'KRV3_GETVPTGIDBYFULLNUM', 'KRV3_GETCOREDEIDBYFULLNUM', 'KRV3_GETVTGIDBYFULLNUM')
      INTO :NAME DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || NAME || '" TO ROLE KRV_ROLE';
END^
SET TERM ; ^

/* The look-ups by full number that no program runs are granted to no one; the build accepts
   a procedure without grants only when it says so. */
COMMENT ON PROCEDURE KRV3_GETDEIDBYFULLNUM IS
  'Ungranted: kept for what names it; the import reads a subject''s unit numbers once instead.';
COMMENT ON PROCEDURE KRV3_GETDEIDEXBYFULLNUM IS
  'Ungranted: kept for what names it; the import reads a subject''s unit numbers once instead.';
COMMENT ON PROCEDURE KRV3_GETDEIDINTERBYFULLNUM IS
  'Ungranted: kept for what names it; the import reads a programme''s unit numbers once instead.';
COMMENT ON PROCEDURE KRV3_GETVPTGIDBYFULLNUM IS
  'Ungranted: kept for what names it; the import reads a set''s result numbers once instead.';
COMMENT ON PROCEDURE KRV3_GETCOREDEIDBYFULLNUM IS
  'Ungranted: kept for what names it; the import reads a core subject''s element numbers once instead.';
COMMENT ON PROCEDURE KRV3_GETVTGIDBYFULLNUM IS
  'Ungranted: kept for what names it; the import reads the targets'' numbers once instead.';

/* Tables that the programs read with a select of their own. */
GRANT SELECT ON KRV3_EDUTREE TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_VEA_VTGLINKS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV_THEMEITEMS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV_THEMESUBITEMS TO ROLE KRV_ROLE;

/* A replacing import reads the reference lists and the links into what it replaces, so that
   it can keep what its file brings again and name what would be lost; it deletes the rows
   its file no longer has through procedures that touch only the target it names. */
GRANT SELECT ON KRV_PARALLELS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV_EDULEVELS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV_EDUSTAGES TO ROLE KRV_ROLE;
GRANT SELECT ON KRV_BLUMM TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_REQGROUPS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_DETYPES TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_DE_VPTGLINKS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_DE_CORELINKS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_DE_DELINKS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_MP_DELINKS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_VPTG_VPTGLINKS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_VPTG_SRLINKS TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_VPTG_VTGLINKS TO ROLE KRV_ROLE;

/* The unit and planned-result dialogs look up whether another item of the same parent has
   the number typed, and the import reads a linked result's place to tell equal numbers
   apart. */
GRANT SELECT ON KRV3_DE TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_VPTG TO ROLE KRV_ROLE;
GRANT SELECT ON KRV3_VPTGFOLDERS TO ROLE KRV_ROLE;
