/* Reads of the targets tree (targets of universal learning actions): the types of
   targets at the top, the groups and targets below them at one education stage, and
   under every target the planned-results sets whose planned results are linked to it,
   its links to other targets (one folder per requirement group) and the learning
   actions linked to it.

   Full numbers of targets and planned results come from KRV3_GETVTGPLACE and
   KRV3_GETVPTGPLACE (02-cores.sql); an action's is its type's number and its own, as
   the learning-actions tree numbers them. DEFORDER orders links in tree order. */

SET TERM ^ ;

/* Everything a target can show below itself: the planned results, the other targets
   (a link is stored once and shown from both ends) and the actions linked to it. */
CREATE PROCEDURE KRV3_GETVTGLINKCOUNT (VTGID INTEGER) RETURNS (CNT INTEGER) AS
BEGIN
  CNT = (SELECT COUNT(*) FROM KRV3_VPTG_VTGLINKS WHERE VTGID = :VTGID)
      + (SELECT COUNT(*) FROM KRV3_VTG_VTGLINKS WHERE VTGID = :VTGID OR VTGIDLINK = :VTGID)
      + (SELECT COUNT(*) FROM KRV3_VEA_VTGLINKS WHERE VTGIDLINK = :VTGID);
  SUSPEND;
END^

/* The types of targets, each counting the groups and targets directly in it at the
   stage. A type is known below by its requirement tag (the low byte of its id), so it
   counts what that tag finds. */
CREATE PROCEDURE KRV3_GETVEATGFIRSTLEVEL (EDUSTAGEID INTEGER)
RETURNS (ID INTEGER, NUM INTEGER, NAME VARCHAR(250), REQTAG INTEGER, CHILDCOUNT INTEGER) AS
BEGIN
  FOR SELECT t.ID, t.NUM, t.NAME, t.REQTAG,
             (SELECT COUNT(*) FROM KRV3_VTG v JOIN KRV3_VTGTYPES vt ON vt.ID = v.VTGTYPEID
                WHERE vt.REQTAG = t.REQTAG AND v.PARENTID IS NULL AND v.EDUSTAGEID = :EDUSTAGEID)
      FROM KRV3_VTGTYPES t
      ORDER BY t.NUM, t.ID
      INTO :ID, :NUM, :NAME, :REQTAG, :CHILDCOUNT
  DO SUSPEND;
END^

/* Groups (ITEMTYPE 12) and targets (13) at the stage directly in group PARENTID, or,
   when PARENTID is NULL, directly in the type whose requirement tag is IREQTAG; by
   number (groups and targets share the numbers of their parent). A group counts what
   is in it, a target its links. */
CREATE PROCEDURE KRV3_GETVEATGNEXTLEVEL (EDUSTAGEID INTEGER, PARENTID INTEGER, IREQTAG INTEGER)
RETURNS (ID INTEGER, NUM INTEGER, NAME VARCHAR(2000), REQTAG INTEGER, ITEMTYPE SMALLINT, EDULEVELID INTEGER,
         EDULEVELNAME VARCHAR(250), CHILDCOUNT INTEGER) AS
BEGIN
  FOR SELECT v.ID, v.NUM, v.NAME, v.REQTAG, v.ITEMTYPE, v.EDULEVELID, l.NAME,
             IIF(v.ITEMTYPE = 12,
                 (SELECT COUNT(*) FROM KRV3_VTG c WHERE c.PARENTID = v.ID AND c.EDUSTAGEID = :EDUSTAGEID),
                 (SELECT CNT FROM KRV3_GETVTGLINKCOUNT(v.ID)))
      FROM KRV3_VTG v
      JOIN KRV3_VTGTYPES t ON t.ID = v.VTGTYPEID
      LEFT JOIN KRV_EDULEVELS l ON l.ID = v.EDULEVELID
      WHERE v.EDUSTAGEID = :EDUSTAGEID
        AND ((:PARENTID IS NULL AND v.PARENTID IS NULL AND t.REQTAG = :IREQTAG) OR v.PARENTID = :PARENTID)
      ORDER BY v.NUM, v.ID
      INTO :ID, :NUM, :NAME, :REQTAG, :ITEMTYPE, :EDULEVELID, :EDULEVELNAME, :CHILDCOUNT
  DO SUSPEND;
END^

/* The planned-results sets (ITEMTYPE 19) with planned results linked to a target: the
   sets of the system's subjects, then those of the intersubject programmes (which
   belong to no system), each in its subject's order. */
CREATE PROCEDURE KRV3_GETVTGLNKVPTGSETS (VTGID INTEGER, METAPROGRAMID INTEGER)
RETURNS (ID INTEGER, NAME VARCHAR(2000), ITEMTYPE SMALLINT) AS
BEGIN
  ITEMTYPE = 19;
  FOR SELECT s.ID, s.NAME
      FROM KRV3_VPTGSETS s
      JOIN KRV3_EDUTREE t ON t.ID = s.SUBJECTID
      WHERE (t.METAPROGRAMID = :METAPROGRAMID OR t.METAPROGRAMID IS NULL)
        AND EXISTS (SELECT 1 FROM KRV3_VPTG_VTGLINKS k JOIN KRV3_VPTG v ON v.ID = k.VPTGID
                    WHERE k.VTGID = :VTGID AND v.SETID = s.ID)
      ORDER BY t.ITEMTYPE, t.NUM, t.ID
      INTO :ID, :NAME
  DO SUSPEND;
END^

/* The planned results (ITEMTYPE 16) of a set linked to a target. Nothing is shown
   below them in the targets tree, so they count no children. */
CREATE PROCEDURE KRV3_GETVTG_VPTGLINKS (VEAPLANTGSETID INTEGER, VTGID INTEGER)
RETURNS (ID INTEGER, NUM INTEGER, NAME VARCHAR(2000), REQTAG INTEGER, ITEMTYPE SMALLINT, EDULEVELID INTEGER,
         EDULEVELNAME VARCHAR(250), VPTGFULLNUM VARCHAR(400), DEFORDER VARCHAR(800), CHILDCOUNT INTEGER) AS
BEGIN
  ITEMTYPE = 16;
  CHILDCOUNT = 0;
  FOR SELECT v.ID, v.NUM, v.NAME, v.REQTAG, v.EDULEVELID, l.NAME
      FROM KRV3_VPTG_VTGLINKS k
      JOIN KRV3_VPTG v ON v.ID = k.VPTGID
      LEFT JOIN KRV_EDULEVELS l ON l.ID = v.EDULEVELID
      WHERE k.VTGID = :VTGID AND v.SETID = :VEAPLANTGSETID
      INTO :ID, :NUM, :NAME, :REQTAG, :EDULEVELID, :EDULEVELNAME
  DO
  BEGIN
    VPTGFULLNUM = NULL;
    DEFORDER = NULL;
    SELECT FULLNUM, SORTKEY FROM KRV3_GETVPTGPLACE(:ID) INTO :VPTGFULLNUM, :DEFORDER;
    SUSPEND;
  END
END^

/* The requirement groups of the targets linked to a target. */
CREATE PROCEDURE KRV3_GETVTGVTGLNKFOLDERS (VTGID INTEGER)
RETURNS (REQTAG INTEGER, NAME VARCHAR(250)) AS
BEGIN
  FOR SELECT g.REQTAG, g.NAME FROM KRV3_REQGROUPS g
      WHERE EXISTS (SELECT 1 FROM KRV3_VTG_VTGLINKS k
                      JOIN KRV3_VTG t ON t.ID = IIF(k.VTGID = :VTGID, k.VTGIDLINK, k.VTGID)
                      WHERE (k.VTGID = :VTGID OR k.VTGIDLINK = :VTGID) AND t.REQTAG = g.REQTAG)
      ORDER BY g.REQTAG
      INTO :REQTAG, :NAME
  DO SUSPEND;
END^

/* The targets (ITEMTYPE 13) linked to a target, from either end of the link. */
CREATE PROCEDURE KRV3_GETVTGVTGLINKS (VTGID INTEGER)
RETURNS (ID INTEGER, NUM INTEGER, NAME VARCHAR(2000), ITEMTYPE SMALLINT, EDULEVELID INTEGER,
         EDULEVELNAME VARCHAR(250), REQTAG INTEGER, VTGFULLNUM VARCHAR(400), DEFORDER VARCHAR(800)) AS
BEGIN
  FOR SELECT t.ID, t.NUM, t.NAME, t.ITEMTYPE, t.EDULEVELID, l.NAME, t.REQTAG
      FROM KRV3_VTG_VTGLINKS k
      JOIN KRV3_VTG t ON t.ID = IIF(k.VTGID = :VTGID, k.VTGIDLINK, k.VTGID)
      LEFT JOIN KRV_EDULEVELS l ON l.ID = t.EDULEVELID
      WHERE k.VTGID = :VTGID OR k.VTGIDLINK = :VTGID
      INTO :ID, :NUM, :NAME, :ITEMTYPE, :EDULEVELID, :EDULEVELNAME, :REQTAG
  DO
  BEGIN
    VTGFULLNUM = NULL;
    DEFORDER = NULL;
    SELECT FULLNUM, SORTKEY FROM KRV3_GETVTGPLACE(:ID) INTO :VTGFULLNUM, :DEFORDER;
    SUSPEND;
  END
END^

/* The learning actions (ITEMTYPE 6) linked to a target, with their full numbers. */
CREATE PROCEDURE KRV3_GETVTGVEALINKS (VTGID INTEGER)
RETURNS (ID INTEGER, NUM INTEGER, NAME VARCHAR(2000), ITEMTYPE SMALLINT, VEATYPEID INTEGER,
         VEAFULLNUM VARCHAR(400), DEFORDER VARCHAR(800)) AS
DECLARE TYPENUM INTEGER;
BEGIN
  ITEMTYPE = 6;
  FOR SELECT a.ID, a.NUM, a.NAME, a.VEATYPEID, t.NUM
      FROM KRV3_VEA_VTGLINKS k
      JOIN KRV3_VEA a ON a.ID = k.VEAID
      LEFT JOIN KRV3_VEATYPES t ON t.ID = a.VEATYPEID
      WHERE k.VTGIDLINK = :VTGID
      INTO :ID, :NUM, :NAME, :VEATYPEID, :TYPENUM
  DO
  BEGIN
    VEAFULLNUM = COALESCE(TYPENUM || '.', '') || NUM;
    DEFORDER = LPAD(COALESCE(TYPENUM, 0), 6, '0') || '.' || LPAD(NUM, 6, '0') || '.' || LPAD(ID, 10, '0');
    SUSPEND;
  END
END^

SET TERM ; ^
