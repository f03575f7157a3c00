/* Reads of the programme-document assembler: the description of a type of learning
   actions and of a subject, line by line in the order they are written. */
SET TERM ^ ;

/* A type of learning actions (ITEMTYPE 1), each of its actions (2) and under every action
   the targets linked to it (3). FULLNUM numbers an action within its type and a target
   within its action. */
CREATE PROCEDURE KRV3_GETVEABYTYPEREPORT (VEATYPEID INTEGER)
RETURNS (ITEMTYPE INTEGER, NAME VARCHAR(2000), FULLNUM VARCHAR(400)) AS
DECLARE TYPENUM INTEGER;
DECLARE VEAID INTEGER;
DECLARE VEANUM VARCHAR(400);
DECLARE K INTEGER;
BEGIN
  FOR SELECT NUM, NAME FROM KRV3_VEATYPES WHERE ID = :VEATYPEID INTO :TYPENUM, :NAME DO
  BEGIN
    ITEMTYPE = 1;
    FULLNUM = COALESCE(TYPENUM, 0);
    SUSPEND;
    FOR SELECT ID, NAME, COALESCE(NUM, 0) FROM KRV3_VEA WHERE VEATYPEID = :VEATYPEID ORDER BY NUM, ID
        INTO :VEAID, :NAME, :VEANUM DO
    BEGIN
      ITEMTYPE = 2;
      VEANUM = COALESCE(TYPENUM, 0) || '.' || VEANUM;
      FULLNUM = VEANUM;
      SUSPEND;
      K = 0;
      FOR SELECT t.NAME FROM KRV3_VEA_VTGLINKS l JOIN KRV3_VTG t ON t.ID = l.VTGIDLINK
          WHERE l.VEAID = :VEAID ORDER BY t.NUM, t.ID INTO :NAME DO
      BEGIN
        K = K + 1;
        ITEMTYPE = 3;
        FULLNUM = VEANUM || '.' || K;
        SUSPEND;
      END
    END
  END
END^

/* The sections of a subject at every depth (ITEMTYPE 1) and the didactic units in them
   (ITEMTYPE 2, with their education level), in the order of their shared numbers. */
CREATE PROCEDURE KRV3_GETSUBJECTREPORT (SUBJECTID INTEGER)
RETURNS (FULLNUM VARCHAR(400), ITEMTYPE INTEGER, NAME VARCHAR(2000), EDULEVELID INTEGER) AS
DECLARE SORTKEY VARCHAR(2000);
BEGIN
  FOR WITH RECURSIVE SECTIONS AS (
        SELECT s.ID, s.NAME, CAST(COALESCE(s.NUM, 0) AS VARCHAR(400)) AS FULLNUM,
               CAST(LPAD(COALESCE(s.NUM, 0), 6, '0') || LPAD(s.ID, 10, '0') AS VARCHAR(2000)) AS SORTKEY
          FROM KRV3_EDUTREE s WHERE s.PARENTID = :SUBJECTID AND s.ITEMTYPE = 3
        UNION ALL
        SELECT c.ID, c.NAME, CAST(p.FULLNUM || '.' || COALESCE(c.NUM, 0) AS VARCHAR(400)),
               CAST(p.SORTKEY || '.' || LPAD(COALESCE(c.NUM, 0), 6, '0') || LPAD(c.ID, 10, '0') AS VARCHAR(2000))
          FROM KRV3_EDUTREE c JOIN SECTIONS p ON c.PARENTID = p.ID WHERE c.ITEMTYPE = 3)
      SELECT FULLNUM, 1, NAME, CAST(NULL AS INTEGER), SORTKEY FROM SECTIONS
      UNION ALL
      SELECT p.FULLNUM || '.' || COALESCE(d.NUM, 0), 2, d.NAME, d.EDULEVELID,
             p.SORTKEY || '.' || LPAD(COALESCE(d.NUM, 0), 6, '0') || LPAD(d.ID, 10, '0')
        FROM KRV3_DE d JOIN SECTIONS p ON p.ID = d.TREEID
      UNION ALL
      SELECT COALESCE(d.NUM, 0), 2, d.NAME, d.EDULEVELID,
             LPAD(COALESCE(d.NUM, 0), 6, '0') || LPAD(d.ID, 10, '0')
        FROM KRV3_DE d WHERE d.TREEID = :SUBJECTID
      ORDER BY 5
      INTO :FULLNUM, :ITEMTYPE, :NAME, :EDULEVELID, :SORTKEY
  DO SUSPEND;
END^

SET TERM ; ^
