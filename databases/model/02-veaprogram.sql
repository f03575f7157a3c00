/* Reads of the programme for forming universal learning actions: the subjects of an
   educational system at one education stage, the thematic plans of a subject, and per
   grade parallel how often the units of a plan's themes lead to an action (unit ->
   planned result -> target of learning actions <- action). */

SET TERM ^ ;

/* The subjects of a system at a stage, by number; a subject counts its thematic plans. */
CREATE PROCEDURE KRV3_GETVEASUBJECTLIST (EDUSTAGEID INTEGER, METAPROGRAMID INTEGER)
RETURNS (ID INTEGER, NUM INTEGER, NAME VARCHAR(2000), EDULEVELID INTEGER,
         EDULEVELNAME VARCHAR(250), CHILDCOUNT INTEGER) AS
BEGIN
  FOR SELECT s.ID, s.NUM, s.NAME, s.EDULEVELID, l.NAME,
             (SELECT COUNT(*) FROM KRV_THEMEPLANS p JOIN KRV3_TPBANDS b ON b.ID = p.PLANBANDID
              WHERE b.SUBJECTID = s.ID)
      FROM KRV3_EDUTREE s
      LEFT JOIN KRV_EDULEVELS l ON l.ID = s.EDULEVELID
      WHERE s.ITEMTYPE = 1 AND s.PARENTID IS NULL
        AND s.METAPROGRAMID = :METAPROGRAMID AND s.EDUSTAGEID = :EDUSTAGEID
      ORDER BY s.NUM, s.ID
      INTO :ID, :NUM, :NAME, :EDULEVELID, :EDULEVELNAME, :CHILDCOUNT
  DO SUSPEND;
END^

/* The thematic plans of a subject, band by band, with the hours of all their themes. */
CREATE PROCEDURE KRV3_GETSUBJTHEMEPLANS (SUBJECTID INTEGER)
RETURNS (ID INTEGER, NAME VARCHAR(2000), SUMHOURS DOUBLE PRECISION) AS
BEGIN
  FOR SELECT p.ID, p.NAME,
             COALESCE((SELECT SUM(t.HOURS) FROM KRV_THEMES t WHERE t.THEMEPLANID = p.ID), 0)
      FROM KRV_THEMEPLANS p
      JOIN KRV3_TPBANDS b ON b.ID = p.PLANBANDID
      WHERE b.SUBJECTID = :SUBJECTID
      ORDER BY b.NUM, b.ID, p.NAME, p.ID
      INTO :ID, :NAME, :SUMHOURS
  DO SUSPEND;
END^

/* Per theme of a plan: its grade parallel and how many of its didactic units lead to the
   action through a planned result and a target (a unit counts once however many ways it
   leads there). Themes without such units give no row; callers sum by parallel. */
CREATE PROCEDURE KRV3_GETVEAVSTPPARALLELCOUNT (VEAID INTEGER, THEMEPLANID INTEGER)
RETURNS (THEMEID INTEGER, PARALLELNUM INTEGER, OCOUNT INTEGER) AS
BEGIN
  FOR SELECT t.ID, t.PARALLELNUM, COUNT(*)
      FROM KRV_THEMES t
      JOIN KRV_THEMEITEMS i ON i.THEMEID = t.ID
      WHERE t.THEMEPLANID = :THEMEPLANID AND i.LEVELTYPE = 1
        AND EXISTS (SELECT 1 FROM KRV3_DE_VPTGLINKS d
                    JOIN KRV3_VPTG_VTGLINKS g ON g.VPTGID = d.VPTGID
                    JOIN KRV3_VEA_VTGLINKS a ON a.VTGIDLINK = g.VTGID
                    WHERE d.DEID = i.DEID AND a.VEAID = :VEAID)
      GROUP BY t.ID, t.PARALLELNUM
      INTO :THEMEID, :PARALLELNUM, :OCOUNT
  DO SUSPEND;
END^

SET TERM ; ^
