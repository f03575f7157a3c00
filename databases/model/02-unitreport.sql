/* Model database: the didactic-unit report.

   One row per printed line. Read in descending ORDERNUM, the lines are: the subject (or
   intersubject programme) and the sections down to the unit (ORDERNUM from the depth down
   to 1, ITEMTYPE 1, 27 or 3), the unit itself (ORDERNUM 0, ITEMTYPE 0: the line the report
   is about), then the unit's links with negative numbers, by kind:
   - links to other units, grouped by the subject (ITEMTYPE 29) or programme (31) the
     linked unit belongs to, the unit's own subject first; the units themselves are 14
     (in a subject) or 30 (in a programme);
   - links to planned results, grouped by requirement group (18); the results are 16;
   - links to the fundamental core, grouped by core subject (11); the elements are 22.
   A printout has no pictures to tell the groups apart, so their names say what they hold.
   FULLNUM is the full number of every row that has one (links as the trees show them).

   Uses the position procedures of 02-cores.sql and 02-subjects.sql. */

SET TERM ^ ;

CREATE PROCEDURE KRV3_GETREPDE1 (DEID INTEGER)
RETURNS (ID INTEGER, NAME VARCHAR(2100), NUM INTEGER, ORDERNUM INTEGER, FULLNUM VARCHAR(400), ITEMTYPE SMALLINT) AS
DECLARE UNITTREE INTEGER;
DECLARE UNITNUM INTEGER;
DECLARE UNITNAME VARCHAR(2000);
DECLARE OWNROOT INTEGER;
DECLARE CUR INTEGER;
DECLARE UP INTEGER;
DECLARE P INTEGER;
DECLARE P2 INTEGER;
DECLARE N INTEGER;
DECLARE DEPTH INTEGER;
DECLARE K INTEGER;
DECLARE GROUPID INTEGER;
DECLARE GROUPNAME VARCHAR(2000);
DECLARE GROUPTYPE SMALLINT;
DECLARE SORTKEY VARCHAR(800);
BEGIN
  UNITTREE = NULL;
  SELECT TREEID, NUM, NAME FROM KRV3_DE WHERE ID = :DEID INTO :UNITTREE, :UNITNUM, :UNITNAME;
  IF (UNITTREE IS NULL) THEN
    EXIT;
  SELECT ROOTID FROM KRV3_EDUTREE WHERE ID = :UNITTREE INTO :OWNROOT;

  /* The way down: the unit's section is 1, the subject at the top the largest. */
  DEPTH = 0;
  CUR = UNITTREE;
  WHILE (CUR IS NOT NULL AND DEPTH < 64) DO
  BEGIN
    DEPTH = DEPTH + 1;
    ID = NULL;
    P = NULL;
    SELECT ID, NAME, NUM, PARENTID, ITEMTYPE FROM KRV3_EDUTREE WHERE ID = :CUR
      INTO :ID, :NAME, :NUM, :P, :ITEMTYPE;
    IF (ID IS NULL) THEN
      LEAVE;
    /* the full number from the top down to this row; numbers 0 are left out, as in a
       unit's full number */
    FULLNUM = '';
    UP = CUR;
    K = 0;
    WHILE (UP IS NOT NULL AND K < 64) DO
    BEGIN
      N = NULL;
      P2 = NULL;
      SELECT NUM, PARENTID FROM KRV3_EDUTREE WHERE ID = :UP INTO :N, :P2;
      IF (N IS NOT NULL AND N <> 0) THEN
        FULLNUM = N || IIF(FULLNUM = '', '', '.' || FULLNUM);
      UP = P2;
      K = K + 1;
    END
    ORDERNUM = DEPTH;
    SUSPEND;
    CUR = P;
  END

  /* The unit. */
  ID = DEID;
  NAME = UNITNAME;
  NUM = UNITNUM;
  ORDERNUM = 0;
  ITEMTYPE = 0;
  FULLNUM = NULL;
  SELECT FULLNUM FROM KRV3_GETDEPLACE(:DEID) INTO :FULLNUM;
  SUSPEND;

  /* Links to units (stored once, from either end), by the subject or programme of the
     linked unit. */
  K = 0;
  FOR SELECT r.ID, r.NAME, r.ITEMTYPE
      FROM KRV3_EDUTREE r
      WHERE r.PARENTID IS NULL
        AND EXISTS (SELECT 1
                    FROM KRV3_DE_DELINKS k
                    JOIN KRV3_DE d ON d.ID = IIF(k.DEID = :DEID, k.DEIDLINK, k.DEID)
                    JOIN KRV3_EDUTREE t ON t.ID = d.TREEID
                    WHERE (k.DEID = :DEID OR k.DEIDLINK = :DEID) AND t.ROOTID = r.ID)
      ORDER BY IIF(r.ID = :OWNROOT, 0, 1), r.ITEMTYPE, r.NUM, r.ID
      INTO :GROUPID, :GROUPNAME, :GROUPTYPE
  DO
  BEGIN
    K = K - 1;
    ID = GROUPID;
    IF (GROUPTYPE = 27) THEN
      NAME = 'Связанные единицы программы: ' || GROUPNAME;
    ELSE
      NAME = 'Связанные единицы предмета: ' || GROUPNAME;
    NUM = 0;
    ORDERNUM = K;
    FULLNUM = NULL;
    ITEMTYPE = IIF(GROUPTYPE = 27, 31, 29);
    SUSPEND;
    FOR SELECT d.ID, d.NAME, d.NUM, p.FULLNUM, p.SORTKEY
        FROM KRV3_DE_DELINKS k
        JOIN KRV3_DE d ON d.ID = IIF(k.DEID = :DEID, k.DEIDLINK, k.DEID)
        JOIN KRV3_EDUTREE t ON t.ID = d.TREEID
        LEFT JOIN KRV3_GETDEPLACE(d.ID) p ON 1 = 1
        WHERE (k.DEID = :DEID OR k.DEIDLINK = :DEID) AND t.ROOTID = :GROUPID
        ORDER BY p.SORTKEY, d.ID
        INTO :ID, :NAME, :NUM, :FULLNUM, :SORTKEY
    DO
    BEGIN
      K = K - 1;
      ORDERNUM = K;
      ITEMTYPE = IIF(GROUPTYPE = 27, 30, 14);
      SUSPEND;
    END
  END

  /* Links to planned results, by requirement group. */
  FOR SELECT g.REQTAG, g.NAME FROM KRV3_REQGROUPS g
      WHERE EXISTS (SELECT 1 FROM KRV3_DE_VPTGLINKS k JOIN KRV3_VPTG v ON v.ID = k.VPTGID
                    WHERE k.DEID = :DEID AND v.REQTAG = g.REQTAG)
      ORDER BY g.REQTAG
      INTO :GROUPID, :GROUPNAME
  DO
  BEGIN
    K = K - 1;
    ID = GROUPID;
    NAME = 'Планируемые результаты. ' || GROUPNAME;
    NUM = 0;
    ORDERNUM = K;
    FULLNUM = NULL;
    ITEMTYPE = 18;
    SUSPEND;
    FOR SELECT v.ID, v.NAME, v.NUM, p.FULLNUM, p.SORTKEY
        FROM KRV3_DE_VPTGLINKS k
        JOIN KRV3_VPTG v ON v.ID = k.VPTGID
        LEFT JOIN KRV3_GETVPTGPLACE(v.ID) p ON 1 = 1
        WHERE k.DEID = :DEID AND v.REQTAG = :GROUPID
        ORDER BY p.SORTKEY, v.ID
        INTO :ID, :NAME, :NUM, :FULLNUM, :SORTKEY
    DO
    BEGIN
      K = K - 1;
      ORDERNUM = K;
      ITEMTYPE = 16;
      SUSPEND;
    END
  END

  /* Links to the fundamental core, by core subject. */
  FOR SELECT s.ID, s.NAME FROM KRV3_CORE s
      WHERE s.PARENTID IS NULL
        AND EXISTS (SELECT 1 FROM KRV3_DE_CORELINKS k JOIN KRV3_CORE c ON c.ID = k.COREID
                    WHERE k.DEID = :DEID AND c.CORESUBJECTID = s.ID)
      ORDER BY s.NUM, s.ID
      INTO :GROUPID, :GROUPNAME
  DO
  BEGIN
    K = K - 1;
    ID = GROUPID;
    NAME = 'Фундаментальное ядро. ' || GROUPNAME;
    NUM = 0;
    ORDERNUM = K;
    FULLNUM = NULL;
    ITEMTYPE = 11;
    SUSPEND;
    FOR SELECT c.ID, c.NAME, c.NUM, p.FULLNUM, p.SORTKEY
        FROM KRV3_DE_CORELINKS k
        JOIN KRV3_CORE c ON c.ID = k.COREID
        LEFT JOIN KRV3_GETCOREPLACE(c.ID) p ON 1 = 1
        WHERE k.DEID = :DEID AND c.CORESUBJECTID = :GROUPID
        ORDER BY p.SORTKEY, c.ID
        INTO :ID, :NAME, :NUM, :FULLNUM, :SORTKEY
    DO
    BEGIN
      K = K - 1;
      ORDERNUM = K;
      ITEMTYPE = 22;
      SUSPEND;
    END
  END
END^

SET TERM ; ^
